#include "wendmoor/platform/demo_input.h"

#include <vector>

#include "pc/program.h"
#include "wendmoor/pending.h"
#include "wendmoor/platform/input.h"
#include "wendmoor/platform/pool.h"
#include "wendmoor/platform/sprite.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/saves/dosfile.h"
#include "wendmoor/sim/saves/file_replace.h"

namespace wendmoor {

using pc::field;

const pc::RecordCodec<DemoInputRecord>& demo_input_record_codec() {
    static const auto codec = pc::record_table<DemoInputRecord>("demo_input_record", demo_record_size, {
        field("scan", 0, &DemoInputRecord::scan),
        field("buttons", 1, &DemoInputRecord::buttons),
        field("x", 2, &DemoInputRecord::x),
        field("y", 4, &DemoInputRecord::y),
    });
    return codec;
}

DemoInputRecord demo_record_pack(std::uint8_t scan, std::uint8_t modifiers, std::uint8_t buttons, int x, int y) {
    DemoInputRecord r;
    r.scan = scan;
    r.buttons = std::uint8_t((buttons & 3) | ((modifiers & 7) << 2));
    r.x = std::uint16_t(x & 0x3FF);
    r.y = std::uint16_t(y & 0x1FF);
    return r;
}

namespace {

void button_edge(bool down, std::uint8_t& latch, std::uint8_t& held) {
    InputState& in = input_state();
    if (down) {
        if (!latch && !held) {
            latch = 1;
            in.click_x = program().pointer_x;
            in.click_y = program().pointer_y;
        }
        held = 1;
    } else {
        held = 0;
    }
}

}  // namespace

void demo_input_frame() {
    Program& p = program();
    InputState& in = input_state();
    // The count never passes the last slot, so the record written or read
    // here always lies inside the buffer.
    const std::size_t at = std::size_t(p.record_count) * demo_record_size;
    std::uint8_t buttons = 0;
    if (p.demo_mode & demo_record) {
        pc::Regs r;
        r.a.x(3);
        pc::int86(0x33, r);
        p.pointer_x = std::int16_t(r.c.x());
        p.pointer_y = std::int16_t(r.d.x());
        buttons = std::uint8_t(r.b.x() & 3);
        if (p.record_buffer) {
            const DemoInputRecord rec = demo_record_pack(in.key_scan, in.key_modifiers, buttons, p.pointer_x, p.pointer_y);
            record_write(demo_input_record_codec(), rec, p.record_buffer + at);
        }
    } else if (p.record_buffer) {
        DemoInputRecord rec;
        record_read(demo_input_record_codec(), rec, p.record_buffer + at);
        p.pointer_x = std::int16_t(rec.x & 0x3FF);
        p.pointer_y = std::int16_t(rec.y & 0x1FF);
        buttons = rec.buttons & 3;
        in.key_scan = rec.scan;
        in.key_modifiers = std::uint8_t((rec.buttons >> 2) & 7);
    } else {
        // No buffer: nothing recorded to play, an idle pointer at (0, 0).
        p.pointer_x = 0;
        p.pointer_y = 0;
        in.key_scan = 0;
        in.key_modifiers = 0;
    }
    button_edge(buttons & 1, in.left_latch, in.left_held);
    button_edge(buttons & 2, in.right_latch, in.right_held);
    if (p.record_count < demo_record_frames) ++p.record_count;
    if (p.pointer_sprite >= 0) {
        const SpriteTabEntry* shape = sprite_banks().pointer.entry(std::size_t(p.pointer_sprite));
        if (p.display_mode & display_hires) sprite_draw_hires(p.pointer_x, p.pointer_y, shape);
        else sprite_draw_lowres(p.pointer_x, p.pointer_y, shape);
    }
}

bool demo_recording_playable() {
    if (!(program().demo_mode & demo_play_back)) return true;
    const int h = dosfile_open(demo_file_name, dosfile_read_only);
    if (h < 0) {
        pc::crt::printf("%s cannot be played back: there is no such file\n", demo_file_name);
        return false;
    }
    // One byte more than a recording can hold shows a file too long.
    std::vector<std::uint8_t> bytes(demo_buffer_size + 1);
    const int n = dosfile_read(h, bytes.data(), unsigned(bytes.size()));
    dosfile_close(h);
    const char* why = n < 0                                 ? "it cannot be read"
                      : n == 0                              ? "it is empty"
                      : std::size_t(n) > demo_buffer_size   ? "it is longer than a recording can be"
                      : std::size_t(n) % demo_record_size   ? "it is cut short or damaged (not whole 6-byte records)"
                                                            : nullptr;
    if (why) {
        pc::crt::printf("%s cannot be played back: %s\n", demo_file_name, why);
        return false;
    }
    return true;
}

bool demo_recording_whole(std::span<const std::uint8_t> bytes) {
    return !bytes.empty() && bytes.size() % demo_record_size == 0 &&
           bytes.size() <= std::size_t(demo_record_frames) * demo_record_size;
}

void demo_buffer_open() {
    Program& p = program();
    p.record_count = 0;
    p.record_buffer = static_cast<std::uint8_t*>(pool_alloc(demo_buffer_size));
    if (!p.record_buffer) {
        pc::crt::printf("record buffer %d", int(demo_buffer_size));
        return;
    }
    if (p.demo_mode & demo_play_back) {
        // Read only: a recording in a run directory that cannot be written
        // still plays.
        const int h = dosfile_open(demo_file_name, dosfile_read_only);
        if (h >= 0) {
            dosfile_read(h, p.record_buffer, unsigned(demo_buffer_size));
            dosfile_close(h);
        }
    }
}

void demo_buffer_close() {
    Program& p = program();
    if (!p.record_buffer) return;
    // Only a recording writes the file: a play back leaves it as it was, so
    // the same recording can be played again (and a failed or shortened
    // play back cannot cut it down).
    // The recording replaces the file only now, when the game ends by its
    // own way out; until then (and when the replace fails) the player's
    // last recording stays as it was.
    if (p.demo_mode & demo_record) {
        const std::span<const std::uint8_t> bytes(p.record_buffer, std::size_t(p.record_count) * demo_record_size);
        const ReplaceResult r = file_replace(demo_file_name, bytes);
        if (!r)
            pc::crt::printf("The recording could not be written to %s: %s. The one before it is kept.\n",
                            demo_file_name, replace_fault_words(r));
    }
    pool_free(p.record_buffer);
    p.record_buffer = nullptr;
}

}  // namespace wendmoor
