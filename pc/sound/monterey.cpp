/*
 * Runs the card lazily: port accesses, the machine's catch-ups, the mixer and the play wake bring
 * it up to a machine time through catch_up(). A boot moves cpu from booting through loading to
 * running, and a failed check leaves it failed until the next reset. While digital is set,
 * next_buffer() takes a descriptor, frames() plays what is due, and end_buffer() frees the
 * descriptor, posts its message and takes the next. The firmware's side reaches card memory
 * through at(), since the mapped half lives in machine memory. A change to interrupt, control or
 * irq_code must be followed by update_line().
 */
#include "pc/sound/monterey.h"

#include <algorithm>
#include <cstring>

#include "pc/log.h"
#include "pc/machine.h"
#include "pc/sound/midi_line.h"
#include "pc/sound/mixer.h"

namespace pc {

namespace {

constexpr const char* device_name = "Monterey";
constexpr std::int64_t chunk_frames = 4096;
constexpr std::uint32_t window_size = 0x8000;

// Where the firmware keeps its queues' descriptors (window offsets).
constexpr std::uint32_t buffer_queue = 0x7F00, midi_queue = 0x7F10, message_queue = 0x7F20;
// The buffer queue's entries are whole descriptors of eight words.
constexpr std::uint16_t descriptor_words = 8;

}  // namespace

// Segments become linear addresses by times 16, so code 3 gives D0000h; 0 doubles as the mark for
// an unmapped window.
std::uint32_t monterey_window_address(int code) {
    static const std::uint32_t segments[8] = {0, 0xB000, 0xC800, 0xD000, 0xD400, 0xD800, 0xE000, 0xE800};
    return segments[code & 7] * 16;
}

// Turns a descriptor's word address into a byte offset and checks that the entries end inside the
// first half. Address 7630h with last index 511 gives offset 6C60h and 1024 bytes, ending at
// 7060h. Callers must test valid before they touch the entries.
MontereyQueue monterey_queue(Monterey& card, std::uint32_t descriptor) {
    MontereyQueue q;
    std::uint16_t address = card.word(descriptor);
    q.last = card.word(descriptor + 2);
    q.read_index = descriptor + 4;
    q.write_index = descriptor + 6;
    // The card addresses 16-bit words; its address 4000h is the first
    // half's offset 0.
    if (address < 0x4000) return q;
    q.entries = 2u * (address - 0x4000u);
    q.valid = q.entries + 2u * (std::uint32_t(q.last) + 1) <= window_size;
    return q;
}

// The offset wraps at 64 KB. The pointer holds only until the next remap() and runs on only to the
// end of its half, because the other half may lie in different storage; word() therefore looks up
// both of its bytes separately.
std::uint8_t* Monterey::at(std::uint32_t offset) {
    offset &= 0xFFFF;
    if (window_at && (offset >> 15) == window_half) return &machine().ram[window_at + (offset & 0x7FFF)];
    return &memory[offset];
}

int Monterey::irq() const {
    static const int lines[8] = {-1, 5, 7, 9, 10, 11, 12, 15};
    return lines[irq_code & 7];
}

// Brings the interrupt line to the level the registers ask for. line_irq remembers which line was
// raised, so a changed code lowers the old line before it raises the new one, and a line already
// high is not raised twice.
void Monterey::update_line() {
    bool high = interrupt && (control & 1) && irq() >= 0;
    if (line_high && (!high || line_irq != irq())) {
        lower_irq(line_irq);
        line_high = false;
    }
    if (high && !line_high) {
        line_irq = irq();
        raise_irq(line_irq);
        line_high = true;
    }
}

// Moves the window by exchanging contents: the shown half goes back to the card, the covered
// memory returns, and then the new place is saved and filled. While unmapped, only window_half
// changes, and both halves stay in memory.
void Monterey::remap(std::uint8_t code, std::uint8_t new_half) {
    std::uint32_t addr = monterey_window_address(code);
    if (addr == window_at && new_half == window_half) return;
    std::uint8_t* ram = machine().ram.data();
    if (window_at) {
        // The machine's copy is the current one while mapped, so it must be saved before the
        // covered bytes overwrite it.
        std::memcpy(memory.data() + window_half * window_size, ram + window_at, window_size);
        std::memcpy(ram + window_at, under.data(), window_size);
    }
    window_at = addr;
    window_half = new_half;
    if (!window_at) return;
    if (code == 1) log_unsupported(device_name, "its window at B000h, behind the video memory (reached only through pc::linear)");
    // The old window has to be gone by now, since windows can overlap: D0000h and D4000h share 16
    // KB, and saving earlier would take card bytes for the machine's own.
    under.assign(ram + window_at, ram + window_at + window_size);
    std::memcpy(ram + window_at, memory.data() + window_half * window_size, window_size);
}

// Stops the firmware's activity and drops a pending interrupt, but leaves the card's memory as it
// is. Both wakes are cancelled so that neither acts on a halted processor.
void Monterey::halt_processor() {
    cpu = Cpu::halted;
    midi_awake = false;
    control_word_next = false;
    digital = false;
    if (playing) out.end();
    playing = false;
    play_wake.cancel();
    load_wake.cancel();
    interrupt = false;
    update_line();
}

// Sums the first 511 words modulo 2^24 and compares the result with word 512, which is not added
// itself. The signature is judged only then too, so a wrong first word still lets the host send
// the rest.
void Monterey::boot_word(std::uint32_t w, Time t) {
    if (words == 0) first_word = w;
    ++words;
    if (words < monterey_boot_words) {
        word_sum = (word_sum + w) & 0xFFFFFF;
        return;
    }
    // The last word is the sum of the others.
    if (first_word != monterey_boot_signature || word_sum != w) {
        cpu = Cpu::failed;
        return;
    }
    cpu = Cpu::loading;
    load_until = t + monterey_load_limit;
    load_wake.set(t + monterey_load_poll, [this](Time due) { look_for_image(due); });
}

// Byte 0 must still be 1 and counts in the sum. With an image of 7184 bytes, bytes 0 to 7181 are
// added and the low 16 bits compared with the word at 7182.
bool Monterey::image_valid() {
    // In the first half: a 1 the firmware clears when it runs, "MTI", the
    // image's length, and at its end the 16-bit sum of the bytes before.
    if (*at(0) != 0x01 || *at(1) != 'M' || *at(2) != 'T' || *at(3) != 'I') return false;
    if (word(4) != monterey_image_size) return false;
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < monterey_image_size - 2; ++i) sum += *at(i);
    return (sum & 0xFFFF) == word(monterey_image_size - 2);
}

// Looks again every millisecond, since the host may still be copying and a half-written image is
// no failure yet. The image is tested before the limit, so one that is complete at the last look
// still runs.
void Monterey::look_for_image(Time t) {
    if (cpu != Cpu::loading) return;
    if (image_valid()) {
        cpu = Cpu::running;
        *at(0) = 0;
        command_free_at = t;
        return;
    }
    if (t >= load_until) {
        cpu = Cpu::failed;
        return;
    }
    load_wake.set(t + monterey_load_poll, [this](Time due) { look_for_image(due); });
}

// Sends the entries from the read index up to the write index, then stores the new read index
// once. Both indexes are checked against the last first; otherwise the wrapping read index might
// never meet the write index.
void Monterey::drain_midi(Time t) {
    midi_awake = false;  // until the next 9Ah, once the queue is empty
    MontereyQueue q = monterey_queue(*this, midi_queue);
    if (!q.valid) {
        log_unsupported(device_name, "a MIDI queue outside the window's first half");
        return;
    }
    std::uint16_t r = word(q.read_index), w = word(q.write_index);
    if (r > q.last || w > q.last) {
        log_unsupported(device_name, "a MIDI queue index past its last");
        return;
    }
    MidiLine* line = midi_line();
    while (r != w) {
        std::uint16_t e = word(q.entries + 2u * r);
        r = r == q.last ? 0 : std::uint16_t(r + 1);
        // The flag outlives a drain because FE00h may arrive alone, with its control word coming
        // at a later wake. An entry not of the form FFxxh ends the wait and is handled like any
        // other.
        if (control_word_next) {
            control_word_next = false;
            if ((e & 0xFF00) == 0xFF00) {
                control_byte = static_cast<std::uint8_t>(e);
                log_unsupported(device_name, "its control word (FF00h and the byte, kept)");
                continue;
            }
        }
        if (e < 0x100) line->send(t, static_cast<std::uint8_t>(e));
        else if (e == 0xFE00) control_word_next = true;
        else log_unsupported(device_name, "MIDI queue entry " + hex_code(e, 4));
    }
    set_word(q.read_index, r);
}

// Stores the message before moving the write index past it. One slot stays open to tell full from
// empty, so a queue whose last index is 31 holds 31 messages.
void Monterey::post_message(std::uint16_t m) {
    MontereyQueue q = monterey_queue(*this, message_queue);
    if (!q.valid) {
        log_unsupported(device_name, "a message queue outside the window's first half");
        return;
    }
    std::uint16_t r = word(q.read_index), w = word(q.write_index);
    if (w > q.last) w = 0;
    std::uint16_t next = w >= q.last ? 0 : std::uint16_t(w + 1);
    if (next != r) {
        set_word(q.entries + 2u * w, m);
        set_word(q.write_index, next);
    }
    // A full queue loses the message, but the host still hears of it.
    interrupt = true;
    update_line();
}

// Loads the descriptor at the read index without moving that index; end_buffer() does so once the
// buffer has played. A bad queue or format clears digital, so playing needs another 92h, while an
// empty queue leaves digital set and is looked at again.
void Monterey::next_buffer(Time t) {
    MontereyQueue q = monterey_queue(*this, buffer_queue);
    auto stop = [&](const std::string& why) {
        log_unsupported(device_name, why);
        digital = false;
        if (playing) out.end();
        playing = false;
    };
    if (!q.valid) return stop("a buffer queue outside the window's first half");
    std::uint16_t r = word(q.read_index), w = word(q.write_index);
    if (r == w) {
        // Nothing queued: silence until the host queues a buffer.
        if (playing) out.end();
        playing = false;
        return;
    }
    if (r > q.last) return stop("a buffer queue index past its last");
    // The indexes count words, not descriptors: 8 means the second descriptor, 16 bytes into the
    // entries.
    std::uint32_t d = q.entries + 2u * r;
    std::uint16_t address = word(d), length = word(d + 2);
    int b = word(d + 6), ch = word(d + 8), hz = word(d + 10);
    buffer_index = word(d + 12);
    if ((b != 8 && b != 16) || (ch != 1 && ch != 2) || hz < 4000 || hz > 48000)
        return stop("buffers of " + std::to_string(b) + "-bit samples, " + std::to_string(ch) + " channels at " +
                    std::to_string(hz) + " Hz");
    std::uint32_t frame_bytes = std::uint32_t(b / 8 * ch);
    if (address < 0x4000 || length < frame_bytes || 2u * (address - 0x4000u) + length > 0x10000)
        return stop("a buffer outside its memory or shorter than a frame");
    buffer_offset = 2u * (address - 0x4000u);
    // At 16 bits and two channels a frame takes 4 bytes, so 9216 bytes give 2304 frames. The
    // length check above ensures at least one.
    buffer_frames = length / frame_bytes;
    buffer_played = 0;
    // Must be taken before playing and rate are overwritten. At an unchanged rate the clock and
    // the output run on, so buffers join without a gap even if sample size or channels differ.
    bool same_run = playing && hz == rate;
    bits = b;
    channels = ch;
    rate = hz;
    playing = true;
    if (!same_run) {
        clock.start(t, ns_per_s, rate);
        if (!audio_source) audio_source = audio_add_source([this](Time until) { render(until); });
        out.begin(t, clock.num, clock.den);
    }
}

// Steps the read index by one descriptor, for example from 16 to 24, which is past 23 and wraps to
// 0. The message goes out before next_buffer(), which replaces buffer_index.
void Monterey::end_buffer(Time t) {
    MontereyQueue q = monterey_queue(*this, buffer_queue);
    if (q.valid) {
        std::uint16_t r = static_cast<std::uint16_t>(word(q.read_index) + descriptor_words);
        set_word(q.read_index, r > q.last ? 0 : r);
    }
    post_message(buffer_index);
    next_buffer(t);
}

// Plays the next n frames of the current buffer, where n must be at least 1 and no more than what
// is left. A run that crosses offset 8000h is fetched byte by byte through at(), since its two
// sides may lie in different storage.
void Monterey::frames(std::int64_t n) {
    const std::uint32_t frame_bytes = std::uint32_t(bits / 8 * channels);
    const std::uint32_t first = buffer_offset + std::uint32_t(buffer_played) * frame_bytes;
    const std::uint32_t end = first + std::uint32_t(n) * frame_bytes;
    // Within one half the samples lie side by side wherever that half is.
    const bool one_half = (first >> 15) == ((end - 1) >> 15);
    const std::uint8_t* run = one_half ? at(first) : nullptr;
    auto byte = [&](std::uint32_t o) { return run ? run[o - first] : *at(o); };
    for (std::int64_t i = 0; i < n; ++i) {
        std::uint32_t o = first + std::uint32_t(i) * frame_bytes;
        std::int16_t s[2] = {0, 0};
        for (int c = 0; c < channels; ++c) {
            if (bits == 16) {
                s[c] = std::int16_t(byte(o) | (byte(o + 1) << 8));
                o += 2;
            } else {
                // Unsigned 8-bit samples are centred on 128: 0 becomes -32768, 128 becomes 0 and
                // 255 becomes 32512.
                s[c] = std::int16_t((int(byte(o)) - 128) * 256);
                o += 1;
            }
        }
        std::int16_t l = s[0], r = channels == 2 ? s[1] : s[0];
        out.push(l, r);
        // The clock advances only after the loop, so done + 1 + i is the number of this frame.
        if (tap) tap(clock.due_time(clock.done + 1 + i), l, r);
    }
    buffer_played += n;
    clock.advance(n);
}

void Monterey::catch_up(Time t) {
    if (cpu != Cpu::running) return;
    if (midi_awake) drain_midi(t);
    if (!digital) return;
    // This is how a buffer queued after a silence starts without another command.
    if (!playing) next_buffer(t);
    // Each buffer ends in turn; a queue that refills at once keeps the run
    // going without a gap.
    for (int guard = 0; playing && guard < 1000; ++guard) {
        std::int64_t due = clock.due(t);
        if (due <= 0) break;
        std::int64_t n = std::min({due, buffer_frames - buffer_played, chunk_frames});
        frames(n);
        // The end is dated by the last frame's own time, not by t, so a late catch-up does not
        // delay a following run at another rate.
        if (buffer_played == buffer_frames) end_buffer(clock.due_time(clock.done));
    }
    schedule();
}

// Wakes the card at the buffer's last frame, so its message and interrupt come on time even if the
// host touches no port.
void Monterey::schedule() {
    if (!playing) return play_wake.cancel();
    play_wake.set(clock.due_time(clock.done + (buffer_frames - buffer_played)), [this](Time due) { catch_up(due); });
}

void Monterey::render(Time t) {
    catch_up(t);
    out.flush(t);
}

// A command that comes while the card is busy is dropped, not kept for later, so the host has to
// wait for bit 7 of base + 1 to clear.
void Monterey::command(std::uint8_t c, Time t) {
    if (cpu != Cpu::running || t < command_free_at) return;  // nobody to take it, or busy: lost
    command_free_at = t + monterey_command_time;
    switch (c) {
        case 0x9A:
            midi_awake = true;
            drain_midi(t);
            return;
        case 0x92:
            digital = true;
            if (!playing) next_buffer(t);
            schedule();
            return;
        // Drops the rest of the buffer without a message. The read index has not moved, so the
        // next 92h plays the same buffer from its start.
        case 0x93:
            digital = false;
            if (playing) out.end();
            playing = false;
            play_wake.cancel();
            return;
        default: log_unsupported(device_name, "command " + hex_code(c)); return;
    }
}

// Catching up first lets the answer reflect buffers that have ended by now.
std::uint8_t Monterey::read(std::uint16_t p) {
    Time t = machine().clock.now();
    catch_up(t);
    switch (p - port) {
        case 0: return control;
        case 1:
            if (cpu == Cpu::booting) return t >= answer_at ? 0x12 : 0x80;
            if (cpu == Cpu::running) return t < command_free_at ? 0x80 : 0x00;
            return 0x80;
        case 2: {
            bool free = (cpu == Cpu::booting || cpu == Cpu::running) && t >= host_free_at;
            return free ? 0x02 : 0x00;
        }
        case 5: case 6: return 0;
        case 7:
            interrupt = false;
            update_line();
            return 0;
        case 8: return window_code;
        case 9: return irq_code;
        case 12: return half;
        case 13: return wait_states;
        case 14: return bit_mode;
        default: return 0xFF;
    }
}

void Monterey::write(std::uint16_t p, std::uint8_t v) {
    Time t = machine().clock.now();
    // What was due before this write must play and post under the old registers.
    catch_up(t);
    switch (p - port) {
        case 0:
            control = v & 0x03;
            update_line();
            return;
        case 1: command(v, t); return;
        case 5: host_data[0] = v; return;
        case 6: host_data[1] = v; return;
        case 7: {
            host_data[2] = v;
            // The write to base + 7 completes a word, high byte first: 4Dh, 54h, 42h make 4D5442h.
            // A word sent before host_free_at is lost.
            std::uint32_t w = std::uint32_t(host_data[0]) << 16 | std::uint32_t(host_data[1]) << 8 | v;
            bool free = t >= host_free_at;
            if (cpu == Cpu::booting && free) boot_word(w, t);
            else if (cpu == Cpu::running && free) log_unsupported(device_name, "host words to the running firmware");
            if (free) host_free_at = t + monterey_word_time;
            return;
        }
        case 8:
            window_code = v & 7;
            remap(window_code, half);
            return;
        case 9:
            // The code is taken only while bit 1 of the control port is set.
            if (control & 0x02) {
                irq_code = v & 7;
                update_line();
            }
            return;
        case 10:
            if (v & 1) {
                processor_reset = true;
                halt_processor();
            } else if (processor_reset) {
                processor_reset = false;
                // Releasing the processor while the card is held in reset starts nothing; it then
                // needs a fresh 1 and 0 after the card's release.
                if (!card_reset) {
                    cpu = Cpu::booting;
                    answer_at = t + monterey_reset_answer;
                    host_free_at = t;
                    words = 0;
                    word_sum = 0;
                }
            }
            return;
        case 11:
            // Gives the covered memory back to the machine through remap(0, 0). The card's memory,
            // wait_states and bit_mode keep their values.
            if (v & 1) {
                card_reset = true;
                halt_processor();
                control = 0;
                irq_code = 0;
                window_code = 0;
                half = 0;
                remap(0, 0);
                update_line();
            } else {
                card_reset = false;
            }
            return;
        case 12:
            half = v & 1;
            remap(window_code, half);
            return;
        case 13: wait_states = v; return;
        case 14: bit_mode = v; return;
        default: return;
    }
}

void install_monterey(Machine& m, std::uint16_t port) {
    Monterey& card = add_device<Monterey>();
    card.port = port;
    Monterey* c = &card;
    map_ports(port, static_cast<std::uint16_t>(port + 14), [c](std::uint16_t q) { return c->read(q); },
              [c](std::uint16_t q, std::uint8_t v) { c->write(q, v); });
    // Lets the card notice newly queued buffers when the machine catches its devices up, without a
    // port access.
    m.catch_ups.push_back([c](Time t) { c->catch_up(t); });
}

// Null without a booted machine or without this card in it.
Monterey* monterey() { return machine_booted() ? find_device<Monterey>() : nullptr; }

}  // namespace pc
