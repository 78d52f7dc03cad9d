// Small animation tables and a thing bank made by hand for the view's
// tests, drawn into a 640x480 work screen in memory: every sprite is a
// solid square whose colour tells which it is.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "sampledata/wendmoor/sprite_writer.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/program/program_state.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/view/anim.h"
#include "wendmoor/view/park_view.h"
#include "wendmoor/view/presentation.h"

namespace wendmoor::test {

constexpr std::uint8_t ground = 0xEE;

// The thing bank: entry 1 + 49 r + c is look r's pose c, a 1 x 1 sprite of
// colour 100 + r, except pose 46 (look 0's a 6 x 6 square, the others' 2 x 2)
// and the seated poses 47 and 48 (colours 120 + r and 140 + r); the entries
// from 400 on are squares of their own sizes and colours, added by sprite().
struct ViewTables : ::testing::Test {
    std::vector<std::uint8_t> work = std::vector<std::uint8_t>(2 * hires_screen_bytes, ground);
    sampledata::wendmoor::SpriteBankWriter bank;
    sampledata::wendmoor::AnimWriter anims;
    std::vector<std::uint8_t> dat, tab, frames, elements, starts, info;

    void SetUp() override {
        program_state_reset();
        program().display_mode = display_hires;
        program().cell_width = 24;
        program().cell_height = 16;
        sim().view.view_left_offset = -18;
        work_screen_attach(work.data(), std::uint32_t(work.size()));
        display().screen_pitch = 640;
        display().screen_height = 480;
        viewport_set(0, 0, 640, 480);
        bank.add(sampledata::wendmoor::Image(1, 1));
        for (int look = 0; look < 8; ++look)
            for (int c = 0; c < 49; ++c) {
                const int side = c != 46 ? 1 : look == 0 ? 6 : 2;
                bank.add(square(side, side, c == 47 ? 120 + look : c == 48 ? 140 + look : 100 + look));
            }
        while (bank.count() < 400) bank.add(square(1, 1, 1));
    }
    static sampledata::wendmoor::Image square(int w, int h, int colour) {
        sampledata::wendmoor::Image img(w, h);
        std::fill(img.pixels.begin(), img.pixels.end(), std::int16_t(colour));
        return img;
    }
    // A new sprite entry: a w x h square of a colour.
    int sprite(int w, int h, int colour) { return bank.add(square(w, h, colour)); }

    // Hands the tables to the program as the load list would, in 640x480.
    void attach() {
        dat = bank.dat;
        tab = bank.tab;
        frames = anims.frames_bytes();
        elements = anims.elements_bytes();
        starts = anims.starts_bytes();
        // Look r's block follows 49 r sprites.
        info.assign(23 * 4, 0);
        for (int r = 1; r < 8; ++r) {
            const int record = look_info_records[std::size_t(r - 1)];
            info[std::size_t(record * 4)] = std::uint8_t(49 * r);
            info[std::size_t(record * 4 + 1)] = std::uint8_t(49 * r >> 8);
        }
        SpriteBank& b = sprite_banks().things;
        b.dat = dat.data();
        b.dat_end = dat.data() + dat.size();
        b.tab = tab.data();
        b.tab_end = tab.data() + tab.size();
        sprite_bank_attach(b);
        sprite_tab_relocate(b, 0, b.count());
        AnimTables& a = anim_tables();
        a.frames_file = frames.data();
        a.frames_end = frames.data() + frames.size();
        a.elements_file = elements.data();
        a.elements_end = elements.data() + elements.size();
        a.starts_file = starts.data();
        a.starts_end = starts.data() + starts.size();
        a.sprite_info = info.data();
        a.sprite_info_end = info.data() + info.size();
        anim_tables_attach();
        sprite_inf_apply();
        anim_tables_scale_halve();  // the tables hold 320x200 units
    }
    std::uint8_t at(int x, int y) const { return work[std::size_t(y) * 640 + std::size_t(x)]; }
    int drawn() const {
        return int(std::count_if(work.begin(), work.begin() + hires_screen_bytes, [](std::uint8_t p) { return p != ground; }));
    }
    void clear() { std::fill(work.begin(), work.begin() + hires_screen_bytes, ground); }
    // The seat element of look 0's pose c (a recolourable sprite).
    static int pose(int c) { return 1 + c; }
};

}  // namespace wendmoor::test
