/*
 * Paints the goods lines, warehouse places, coin rows and flying pictures of the market straight
 * onto the screen. The place functions turn an index into a pixel position, and pictures come from
 * the loaded resource block; when that is absent they are skipped while fields and text are still
 * drawn. Each routine hides the mouse before its first pixel and must show it again on every way
 * out. Only the coin pictures are kept here, loaded on first use and then held; the current
 * player, fonts and colours are read from shared state at each call.
 */
#include "pirovane/screens/market_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pirovane/gui/normal.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/resource_block.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/video.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/economy.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {

namespace {

// One byte a pixel, 32 by 32.
constexpr int picture_bytes = 1024;
constexpr int line_height = 34;
// A load waiting to be sold lies on a field of its own colour, so the mark
// shows through the picture's clear pixels.
constexpr int selling_field = 33;

// Two pictures one after the other, the small coin first and the large one at coin_size *
// coin_size. Null until the first load.
std::uint8_t* coins = nullptr;
int coin_size = 0;

void put_picture(int picture, int x, int y, bool masked) {
    const std::uint8_t* p = goods_picture(picture);
    if (!p) return;
    if (masked) image_put_masked(p, x, y, 32, 32);
    else image_put(p, x, y, 32, 32);
}

// The buffer holds seven characters and a longer number is cut off. The digits are centred on
// x_centre, over background 0.
void small_number(int x_centre, int y, int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%3d", value);
    text_draw_ex(x_centre, y, text, int(std::strlen(text)), toolkit.gui_text_colour, 0, toolkit.gui_hotkey_colour, toolkit.gui_button_font,
                 text_centre_x);
}

}  // namespace

// Two columns of nine goods, and one shared place for everything from 18 up. Good 10 is the second
// line on the right: {398, 42}.
Point market_good_place(int good) {
    if (good < 9) return {176, 8 + line_height * good};
    if (good < 18) return {398, 8 + line_height * (good - 9)};
    return {398, 314};
}

// Holds run down first, two to a column: hold 3 is at {50, 248}. The slots below run across,
// sixteen to a row, so slot 17 is at {50, 404}.
Point market_hold_place(int hold) { return {16 + 34 * (hold / 2), 204 + 44 * (hold % 2)}; }

Point market_slot_place(int slot) { return {16 + 34 * (slot % 16), slot < 16 ? 360 : 404}; }

const std::uint8_t* goods_picture(int picture) {
    // The sign is tested before the cast, as a negative number would become a huge one. The whole
    // picture must fit into the block, not just its first byte.
    if (!platform.resource_block || picture < 0 || std::size_t(picture + 1) * picture_bytes > resource_block_size) return nullptr;
    return platform.resource_block + std::size_t(picture) * picture_bytes;
}

void market_line_draw(int good, int x, int y, int width, const CityRecord* city) {
    if (!city || good < 0 || good >= goods_count) return;
    if (x == -1 && y == -1) {
        Point p = market_good_place(good);
        x = p.x;
        y = p.y;
    }
    bool guards = good >= good_heavy_guards;
    const int w = width - 1;
    mouse_hide();
    // Clearing starts at x + 40 because the picture and colon of an ordinary good are left as they
    // stand; goods_column_draw paints those 40 pixels. Guards are not among its 18 goods, so their
    // picture is drawn here.
    rect_fill(x + 40, y, x + w, y + 32, 0);
    if (guards) {
        rect_fill(x, y, x + 39, y + 32, 0);
        put_picture(good, x, y, true);
        text_draw(x + 32, y + 10, ":", 1, toolkit.gui_text_colour, -1, toolkit.gui_hotkey_colour);
    }
    // A good without this flag keeps an empty line, already cleared above. The mouse has to be
    // shown before leaving.
    if (!guards && !(city->good_flags[good] & 1)) {
        mouse_show();
        return;
    }
    char price[8];
    std::snprintf(price, sizeof price, "%3d", load_price(city->price[good]));
    // The small font keeps the price clear of the row of icons.
    text_draw_ex(x + w, y + 12, price, int(std::strlen(price)), toolkit.gui_text_colour, -1, toolkit.gui_hotkey_colour,
                 toolkit.gui_button_font, text_right);
    // Stock is counted in 256ths of a unit: 1300 >> 8 is 5 units, and with a max_stock of 8 the
    // demand is 3. Stock above the maximum gives no demand.
    int units = city->stock[good] >> 8;
    int demanded = guards ? 0 : std::max(0, int(city->max_stock[good]) - units);
    // Overlapping icons within the row, the remainder of the spacing
    // accumulated; the rightmost ones are the units demanded.
    const int row = w - 70, step_num = w - 102, step_den = 40;
    const int most = 40;
    // Demanded units are placed first, so the limit cuts the stock: 30 units with 20 demanded show
    // 20 of each.
    int total = std::min(units + demanded, most);
    int right = x + 40 + row - 32;
    int acc = 0, offset = 0;
    for (int i = 0; i < total; ++i) {
        bool wanted = i < demanded;
        put_picture(wanted ? picture_buy_order + good : good, right - offset, y, true);
        // With width 203 the step is 100 / 40, or 2.5 pixels, and the offsets run 0, 2, 5, 7, 10.
        // The fortieth icon is at 97, still right of x + 40.
        acc += step_num;
        offset += acc / step_den;
        acc %= step_den;
    }
    mouse_show();
}

void warehouse_draw(int slot, const CityRecord* city) {
    if (!city) return;
    int p = game.current_player;
    // Only players 0 to 3 have warehouse places, and p is used as an index below.
    if (p < 0 || p > 3) return;
    int first = slot < 0 ? 0 : slot, last = slot < 0 ? 31 : slot;
    int dx = slot == -2 ? 32 : 0, dy = slot == -2 ? 28 : 0;
    if (first > 31) return;
    mouse_hide();
    for (int s = first; s <= last; ++s) {
        Point at = market_slot_place(s);
        int x = at.x + dx, y = at.y + dy;
        // The low six bits are the good plus one, 0 for an empty place; 0x40 marks a load for sale
        // and 0x80 a buy order. So 0x45 is good 4, for sale.
        std::uint8_t code = city->warehouse_goods[p][s];
        int good = (code & 63) - 1;
        rect_fill(x, y, x + 31, y + 31, 0);
        // The strip under the picture is cleared as well, or an old quantity would stay below a
        // place that is now empty.
        rect_fill(x, y + 32, x + 31, y + 41, 0);
        // Tested before the code, so whatever is stored in a place beyond the player's count is
        // not shown.
        if (s >= city->warehouse_slots[p]) {
            put_picture(picture_missing, x, y, false);
        } else if (good < 0 || good >= goods_count) {
            put_picture(picture_empty, x, y, false);
        } else if (code & 0x80) {
            put_picture(picture_buy_order + good, x, y, false);
            small_number(x + 16, y + 32, 0);
        } else {
            bool selling = (code & 0x40) != 0;
            if (selling) rect_fill(x, y, x + 31, y + 31, selling_field);
            put_picture(good, x, y, selling);
            small_number(x + 16, y + 32, city->warehouse_quantity[p][s]);
        }
    }
    mouse_show();
}

// A row_height below 32 would let each row wipe the foot of the one above.
void goods_column_draw(int x1, int y, int x2, int row_height) {
    mouse_hide();
    for (int g = 0; g < 18; ++g) {
        int x = g < 9 ? x1 : x2, yy = y + row_height * (g % 9);
        rect_fill(x, yy, x + 39, yy + 31, 0);
        put_picture(g, x, yy, true);
        text_draw(x + 32, yy + 10, ":", 1, toolkit.gui_text_colour, -1, toolkit.gui_hotkey_colour);
    }
    mouse_show();
}

int coin_pictures_load() {
    // The first call fixes the coin size; a later change of font width does not reload the
    // pictures.
    if (coins) return 1;
    int size = platform.char_width == 16 ? 16 : 8;
    std::size_t bytes = std::size_t(2 * size * size);
    coins = static_cast<std::uint8_t*>(mem_new(bytes));
    if (!coins) return 0;
    // A missing or short file leaves blank coins rather than stray bytes.
    std::memset(coins, 0, bytes);
    if (!file_read_exact(size == 16 ? "coins.bin" : "coin.bin", coins, bytes)) std::memset(coins, 0, bytes);
    coin_size = size;
    return 1;
}

void coin_row_draw(int x, int y, int width, int count, int clear) {
    if (!coins && !coin_pictures_load()) {
        memory_error_notice();
        return;
    }
    int span = std::abs(width);
    int left = width < 0 ? x - span : x;
    mouse_hide();
    // Any value from 0 up clears to colour 0 and a negative one keeps the background; the number
    // is not itself a colour.
    if (clear >= 0) rect_fill(left, y, left + span - 1, y + platform.char_height - 1, 0);
    int large = std::max(count, 0) / 10, small = std::max(count, 0) % 10, total = large + small;
    int step = coin_size, extra = 0, acc = 0;
    // Coins that do not fit are overlapped to end exactly at the edge. 27 gives 2 large and 7
    // small ones: in 100 pixels with 16 pixel coins the step is 84 / 8 = 10, remainder 4, and the
    // last coin starts at 84.
    if (total > 1 && total * coin_size > span) {
        step = (span - coin_size) / (total - 1);
        extra = (span - coin_size) % (total - 1);
        if (step < 0) step = 0, extra = 0;
    }
    int offset = 0;
    for (int i = 0; i < total; ++i) {
        const std::uint8_t* picture = coins + std::size_t(i < large ? 1 : 0) * std::size_t(coin_size * coin_size);
        // With a negative width x is the right end, and the row grows to the left with the large
        // coins outermost.
        int cx = width < 0 ? x - offset - coin_size : x + offset;
        image_put_masked(picture, cx, y, coin_size, coin_size);
        offset += step;
        if (total > 1) {
            acc += extra;
            if (acc >= total - 1) offset += 1, acc -= total - 1;
        }
    }
    mouse_show();
}

void icon_fly(int from_x, int from_y, int to_x, int to_y, const std::uint8_t* picture, int width, int height, int step) {
    if (!picture || width <= 0 || height <= 0) return;
    auto* under = static_cast<std::uint8_t*>(mem_new(std::size_t(width) * std::size_t(height)));
    if (!under) return;
    int dx = to_x - from_x, dy = to_y - from_y;
    int ax = std::abs(dx), ay = std::abs(dy), longer = std::max(ax, ay);
    // Two distances close to each other share the step between the axes.
    int s = std::max(step, 1);
    // Moves of 100 and 60 count as close, since 120 > 100, so a step of 8 becomes 4 and the flight
    // takes 25 frames.
    if (std::min(ax, ay) * 2 > longer) s = std::max(s / 2, 1);
    int frames = std::max((longer + s - 1) / s, 1);
    mouse_hide();
    for (int f = 1; f <= frames; ++f) {
        // Computed from the start each time, so rounding does not add up and the last frame lies
        // exactly on the target.
        int x = from_x + dx * f / frames, y = from_y + dy * f / frames;
        // The background is saved before the picture covers it and put back after the retrace, so
        // nothing remains at the end; the caller draws whatever should stay at the target.
        video_driver_get_image(x, y, under, width, height);
        image_put_masked(picture, x, y, width, height);
        vga_wait_retrace();
        image_put(under, x, y, width, height);
    }
    mouse_show();
    mem_delete(under);
}

}  // namespace pirovane
