// The game's state outside the entities: start-up flags, the kit objects
// of the street and the hall, the door, the camera's walk and the input.
#pragma once
#include <cstdint>

#include "kits/kit3d/camera.h"
#include "kits/kit3d/fixed.h"
#include "kits/kit3d/scene.h"
#include "kits/kit3d/spline.h"
#include "kits/kit3d/texture.h"

namespace dovrake {

using kit3d::Fixed;

enum WalkZone { zone_street = 0, zone_door = 1, zone_hall = 2 };
enum MouseMode { mouse_none = 0, mouse_walk = 1, mouse_turn_tilt = 2, mouse_eye = 3 };

// The BIOS shift flags the mouse modes look at.
constexpr int shift_left = 0x02;
constexpr int shift_ctrl = 0x04;

constexpr int door_vertex_count = 18;
constexpr int door_open = 20;

struct StreetState {
    // Start-up flags.
    int low_resolution = 1;
    int high_colour = 0;
    int shadows = 0;
    char failing_file[128] = {};

    // Kit objects.
    kit3d::Camera* camera = nullptr;
    kit3d::Scene* street_scene = nullptr;
    kit3d::Scene* hall_scene = nullptr;
    kit3d::Scene* rat_scene = nullptr;
    kit3d::Light* light = nullptr;
    kit3d::Clump* city = nullptr;
    kit3d::Clump* hall = nullptr;
    kit3d::Clump* pool = nullptr;
    kit3d::Clump* sky_area = nullptr;
    kit3d::Clump* end_wall = nullptr;
    kit3d::Raster* backdrop = nullptr;
    kit3d::Raster* panel = nullptr;
    kit3d::Texture* bbleft = nullptr;
    kit3d::Texture* bbrite = nullptr;
    kit3d::Spline* spline = nullptr;
    kit3d::Polygon* flicker[2] = {};

    // The door: the city's vertices 1 to 18 (its two leaves).
    kit3d::Vector door_vertices[door_vertex_count];
    int door_near = 0;
    int door_counter = 0;  // 0 shut, 20 open

    // The camera's walk.
    int zone = zone_street;
    Fixed eye_floor = 13107;  // the lowest eye height
    Fixed walk_speed = 0;     // per frame, the walk's inertia
    Fixed tilt = 0;           // degrees, -80 to +80
    int fly_through = 0;
    Fixed spline_param = 0;

    // Input.
    int mouse_mode = mouse_none;
    int last_x = 0, last_y = 0;
    int trigger_held = 0;
    int gun_shown = 0;
    int frame_counter = 0;
    int pick_x = 160, pick_y = 100;
    kit3d::PickRecord rat_pick;
    kit3d::PickRecord street_pick;

    int flicker_counter = 0;
    int zone_seen = -1;  // the zone of the frame loop's pass before
};

extern StreetState street;

int cmdline_parse(int argc, char** argv);
// A file that failed to load becomes the failing-file text: the kit's own
// name for the file it could not find or read (a texture a model script
// names, a raster found on the shape paths), else the name asked for.
void note_failing_file(const char* asked);

void camera_reset();
void camera_walk(Fixed distance);
void camera_raise(Fixed dy);
Fixed floor_height(kit3d::Vector position);

void mouse_left_press(int x, int y, int shift_flags);
void mouse_right_press(int x, int y, int shift_flags);
void mouse_motion(int x, int y);
void mouse_left_release();
void mouse_right_release();
// The frame loop's button step: what changed between the previous and the
// current state of the buttons (pointer_left, pointer_right bits).
void mouse_buttons(int previous, int current, int x, int y, int shift_flags);
// The frame loop's keys: G shows or hides the gun in the street, F starts
// or stops the fly-through.
void frame_keys(int key);
// The gun rises in the street and sinks in the door and the hall.
void frame_zone_seen(bool first_pass);

int key_read();
int shift_state_read();

}  // namespace dovrake
