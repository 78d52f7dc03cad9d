// The animation tables: frames (8-byte records), their elements (10-byte
// records: a sprite of the thing bank at an offset, with its blit flags) and
// the first frame of each numbered animation. A frame is a list of
// elements; an animation is a chain of frames. Index 0 of each table means
// none. Sizes and offsets are in 640x480 pixels as stored, doubled while the
// display is in 320x200 so that they are always logical units.
//
// The simulation steps its things along the chains through
// wendmoor/sim/things/anim_chain.h; the drawers walk the frames through the
// walkers below.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/record_codec.h"
#include "wendmoor/platform/sprite_bank.h"

namespace wendmoor {

struct Thing;

constexpr std::size_t anim_frame_size = 8;
constexpr std::size_t anim_element_size = 10;
constexpr std::uint8_t frame_last = 0x01;      // AnimFrame flags: the last frame of its animation
constexpr std::uint16_t element_seat = 0x80;   // AnimElement flags: a place for a person's sprite

struct AnimFrame {
    std::uint16_t first_element = 0;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint8_t unused = 0;
    std::uint8_t flags = 0;
    std::uint16_t next = 0;  // 0 ends the chain
};
const pc::RecordCodec<AnimFrame>& anim_frame_codec();

struct AnimElement {
    std::uint16_t sprite = 0;  // byte offset into the thing sprite table; 0 none
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t flags = 0;   // the blit flags while it is drawn; bit 7 a seat
    std::uint16_t next = 0;    // 0 ends the frame
};
const pc::RecordCodec<AnimElement>& anim_element_codec();

// How frames are drawn: as stored (mode 0), or shrunk by the divisors
// (mode 8, the overview map).
struct DrawScale {
    std::uint16_t horizontal = 1;
    std::uint16_t vertical = 1;
    std::uint16_t mode = 0;
};

constexpr int look_count = 8;
constexpr int look_sprites = 47;

struct AnimTables {
    // The load list's variables.
    std::uint8_t* frames_file = nullptr;
    std::uint8_t* frames_end = nullptr;
    std::uint8_t* elements_file = nullptr;
    std::uint8_t* elements_end = nullptr;
    std::uint8_t* starts_file = nullptr;
    std::uint8_t* starts_end = nullptr;
    std::uint8_t* sprite_info = nullptr;  // "data/mspr-0.inf": 4-byte records
    std::uint8_t* sprite_info_end = nullptr;
    // The tables as read from them; the resolution switch scales these.
    std::vector<AnimFrame> frames;
    std::vector<AnimElement> elements;
    std::vector<std::uint16_t> starts;
    // Sprite offsets of the recolourable person sprites per look, and two
    // seated poses per look, as adjusted at start-up.
    std::array<std::array<std::uint16_t, look_sprites>, look_count> looks{};
    std::array<std::array<std::uint16_t, 2>, look_count> seated{};
    bool looks_applied = false;
    DrawScale scale{};
};

AnimTables& anim_tables();
void anim_tables_reset();

// Reads the loaded tables; after the sprite list is loaded.
void anim_tables_attach();
// The resolution switch: every element's x and y and every frame's width
// and height doubled (into 320x200) or halved, signed (into 640x480).
void anim_tables_scale_double();
void anim_tables_scale_halve();

// A frame, or null for 0 and anything outside the table.
const AnimFrame* anim_frame(std::uint16_t index);
const AnimElement* anim_element(std::uint16_t index);
// The first frame of an animation number, 0 when it has none.
std::uint16_t anim_start(std::uint16_t animation);

// The look table as the program ships it (row 0 the recolourable person
// sprites, row r the same sprites for look r before the start-up
// adjustment) and the seated poses; the data generator reads them too.
extern const std::array<std::array<std::uint16_t, look_sprites>, look_count> look_table_stored;
extern const std::array<std::array<std::uint16_t, 2>, look_count> seated_table_stored;
// The sprite information records whose counts move looks 1 to 7.
extern const std::array<int, look_count - 1> look_info_records;

// Moves looks 1 to 7 by 6 x the count of their sprite information record.
// Runs once.
void sprite_inf_apply();

// The frame walkers: x and y are 16-bit view coordinates.
void anim_frame_draw(std::uint16_t frame, int x, int y);
void anim_frame_draw_range(std::uint16_t frame, int skip, int count, int x, int y);
void anim_frame_draw_below(std::uint16_t frame, int x, int y);
void anim_frame_draw_visible(std::uint16_t frame, int x, int y);
// A frame with its seats showing a person of the given look.
void anim_frame_draw_look(std::uint16_t frame, int look, int x, int y);
// The column of a sprite among the recolourable person sprites, -1 none.
int look_column(std::uint16_t sprite);
// Draws a look's sprite in place of a seat's sprite, bottom-centre aligned
// on it; false (and nothing drawn) when the seat's sprite is no
// recolourable one.
bool look_sprite_draw(const AnimElement& seat, int look, int x, int y);

// One sprite for the panels: twice its size in 640x480 (without flags), with
// the given blit flags in 320x200.
void panel_sprite_draw(int x, int y, const SpriteTabEntry* entry, std::uint16_t flags);
// The ride's current frame with its riders in their seats.
void ride_riders_draw(Thing& ride, int x, int y);
// Sort order of two 11-byte catalogue entries: ascending cost (bytes 4-5).
int catalogue_cost_compare(const void* a, const void* b);

}  // namespace wendmoor
