// Everything in the street that moves or can be shot: rats, the trophy,
// debris and the props, in one list drawn back to front along the view.
#pragma once
#include <cstdint>
#include <vector>

#include "kits/kit3d/clump.h"
#include "kits/kit3d/fixed.h"
#include "kits/kit3d/matrix.h"

namespace dovrake {

using kit3d::Fixed;

struct Entity;
using EntityCallback = void (*)(Entity*);

struct Entity {
    Fixed x = 0, y = 0, z = 0;
    std::int32_t zero[2] = {0, 0};
    EntityCallback render = nullptr;
    EntityCallback update = nullptr;
    EntityCallback destroy = nullptr;
    void* owner = nullptr;  // the record holding the entity; null for props
    kit3d::Clump* model = nullptr;
};

enum RatBehaviour { rat_pause = 1, rat_turn_left = 2, rat_turn_right = 3, rat_run = 5 };

// A rat, or the trophy.
struct Rat {
    Entity entity;
    int type = rat_pause;
    int timer = 0;
    int frame = 0;
    int frame_mask = 0;
    int frame_count = 7;
    int first_frame = 0;
    kit3d::Matrix* matrix = nullptr;
    kit3d::Clump* proxy = nullptr;  // in the rat scene, its user data this record's entity
    Fixed vx = 0, vy = 0, vz = 0;
    std::int32_t hit_points = 4;
    Fixed radius = 9830;
    kit3d::Clump* shadow = nullptr;
    int trophy = 0;
};

struct DebrisGroup;

struct DebrisPiece {
    Entity entity;
    DebrisGroup* group = nullptr;
    int spin = 0;
    Fixed vx = 0, vy = 0, vz = 0;
};

struct DebrisGroup {
    std::int32_t count = 0;
    std::vector<DebrisPiece> pieces;
};

using EntityCompare = int (*)(const Entity* const*, const Entity* const*);

struct EntityList {
    std::vector<Entity*> items;
    int capacity = 0;
    kit3d::Matrix* scratch = nullptr;
    EntityCompare compare = nullptr;
    int primary = 2, secondary = 1, tertiary = 0;
    Fixed dead[3] = {};
};
extern EntityList entity_list;

struct RatAssets {
    kit3d::Clump* shadow = nullptr;
    kit3d::Clump* collision = nullptr;
    kit3d::Clump* frames[7] = {};
    kit3d::Matrix* turn_left = nullptr;
    kit3d::Matrix* turn_right = nullptr;
    Fixed gravity = 327;
    Fixed run_step = 1310;
    int alive = 0;
    int maximum = 14;
    int hit_points = 4;
    Fixed push = 19660;
    int spawn_interval = 0;
    int spawn_counter = 0;
    int score = 0;  // rats killed
    kit3d::Clump* trophy = nullptr;         // loaded with the HUD
    kit3d::Clump* trophy_shadow = nullptr;
};
extern RatAssets rats;

struct DebrisAssets {
    kit3d::Clump* piece = nullptr;
    kit3d::Clump* shadow = nullptr;
    kit3d::Clump* spark = nullptr;
    kit3d::Matrix* spin_step[8] = {};
    kit3d::Matrix* spin[8] = {};
    int spin_mask = 7;
    Fixed gravity = 196;
    Fixed spread = 3276;
    int piece_counter = 0;
    int spin_counter = 0;
};
extern DebrisAssets debris;

int entity_list_create();
void entity_list_destroy();
void entity_list_add(Entity* e);
void entity_list_update();
void entity_list_render();
void entity_init(Entity* e, Fixed x, Fixed y, Fixed z, kit3d::Clump* model);
void entity_render_model(Entity* e);
void entity_update_none(Entity* e);
void entity_destroy_none(Entity* e);
void entity_mark_dead(Entity* e);
// Chooses the comparator and the dead marker for a view direction.
void entity_sort_choose(kit3d::Vector view);

int entity_compare_ppp(const Entity* const* a, const Entity* const* b);
int entity_compare_npp(const Entity* const* a, const Entity* const* b);
int entity_compare_nnp(const Entity* const* a, const Entity* const* b);
int entity_compare_pnp(const Entity* const* a, const Entity* const* b);
int entity_compare_pnn(const Entity* const* a, const Entity* const* b);
int entity_compare_nnn(const Entity* const* a, const Entity* const* b);
int entity_compare_npn(const Entity* const* a, const Entity* const* b);
int entity_compare_ppn(const Entity* const* a, const Entity* const* b);

int prop_add(Fixed x, Fixed y, Fixed z, const char* file);

int rats_load();
void rats_free();
Rat* rat_create(Fixed x, Fixed y, Fixed z);
void rat_choose_behaviour(Rat* r);
void rat_update(Entity* e);
void rat_render(Entity* e);
void rat_destroy(Entity* e);
void rat_kill(Rat* r);
Rat* trophy_create(Fixed x, Fixed y, Fixed z);
void trophy_render(Entity* e);
void rat_spawner_update();

int debris_load();
void debris_free();
void debris_spin();
void debris_burst(Fixed x, Fixed y, Fixed z, int count, kit3d::Clump* model);
void debris_piece_init(DebrisPiece* p, Fixed x, Fixed y, Fixed z, DebrisGroup* group, kit3d::Clump* model);
void debris_update(Entity* e);
void debris_render(Entity* e);
void debris_destroy(Entity* e);

void vector_random(kit3d::Vector* v);

// Reads a model on the shape paths; a failure leaves its name as the
// failing-file text.
kit3d::Clump* model_load(const char* file_name);

}  // namespace dovrake
