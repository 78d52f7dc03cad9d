/*
 * Plays DMA samples at a rate and on channels that come from two places: the wave registers and an
 * exclusive message picked off the MIDI line. Both lead to update(), which works out whether
 * playback should run and restarts the clock and output only when something has changed. Playback
 * itself is lazy: catch_up() asks the clock how many frames are due, frames() fetches and pushes
 * them, and render() also flushes the output for the mixer. Frames already due have to be played
 * before a setting changes, so the changing paths catch up first.
 */
#include "pc/sound/rap10.h"

#include <algorithm>

#include "pc/dma.h"
#include "pc/log.h"
#include "pc/machine.h"
#include "pc/sound/midi_line.h"
#include "pc/sound/mixer.h"

namespace pc {

namespace {

constexpr const char* device_name = "RAP-10";
// The most frames handled at once, which bounds the sample buffers when a long stretch of time is
// caught up.
constexpr std::int64_t chunk_frames = 4096;
constexpr std::uint16_t setup_halt = 0x0020;

// The DMA channels each value of the wave setup's bits 12-14 selects.
struct Pair {
    int first, second;
};
// Setup 3840h has 3 in those bits, so DMA 5 and 7. -1 means no channel; codes 0 and 7 select none,
// and so never play.
constexpr Pair channels_of_code[8] = {{-1, -1}, {5, -1}, {5, 6}, {5, 7}, {6, -1}, {6, 7}, {7, -1}, {-1, -1}};

}  // namespace

std::uint8_t roland_checksum(const std::uint8_t* bytes, std::size_t n) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
    // Makes address, data and checksum add up to a multiple of 128: a sum of 461 leaves 77, so the
    // checksum is 51 (33h). The outer remainder turns 128 into 0 when the sum is already a
    // multiple, as a data byte must stay below 80h.
    return static_cast<std::uint8_t>((128 - sum % 128) % 128);
}

void Rap10::midi_byte(Time t, std::uint8_t b) {
    if (b >= 0xF8) return;  // real-time bytes pass through anything
    if (b == 0xF0) {
        // A new start drops whatever was collected of an unfinished message.
        exclusive.clear();
        in_exclusive = true;
        return;
    }
    if (!in_exclusive) return;
    if (b == 0xF7) {
        in_exclusive = false;
        // Frames due before the message ends are fetched under the settings that were in force
        // then.
        catch_up(t);
        message();
        update(t);
        return;
    }
    if (b & 0x80) {
        in_exclusive = false;  // another status byte cuts the message off
        return;
    }
    // The wave message is 16 bytes without its F0h and F7h, so the cap only keeps a stream that
    // never ends from growing the buffer.
    if (exclusive.size() < 64) exclusive.push_back(b);
}

void Rap10::message() {
    // 41h Roland, 10h the device, 56h the model, 12h data set; then the
    // address, the data and the checksum.
    const std::vector<std::uint8_t>& m = exclusive;
    if (m.size() < 4 || m[0] != 0x41 || m[2] != 0x56 || m[3] != 0x12) return;
    // Four header bytes, three of address, at least one of data and the checksum.
    if (m.size() < 4 + 3 + 1 + 1) return;
    std::size_t body = m.size() - 4 - 1;  // address and data
    if (roland_checksum(m.data() + 4, body) != m.back()) return;
    const std::uint8_t* a = m.data() + 4;
    const std::uint8_t* d = a + 3;
    std::size_t data = body - 3;
    int channels = 0;
    if (a[0] == 0x02 && a[1] == 0x00 && a[2] == 0x0B) channels = 1;
    else if (a[0] == 0x03 && a[1] == 0x00 && a[2] == 0x01) channels = 2;
    if (channels == 0 || data != 8) {
        log_unsupported(device_name, "exclusive messages to address " + hex_code(a[0]) + " " + hex_code(a[1]) + " " +
                                         hex_code(a[2]) + " of " + std::to_string(data) + " bytes");
        return;
    }
    // Codes 0 to 2 give 11,025, 22,050 and 44,100 Hz. A higher code drops the whole message and
    // leaves the previous state as it was.
    if (d[0] == 0x01 && d[3] > 2) {
        log_unsupported(device_name, "wave rate code " + hex_code(d[3]));
        return;
    }
    if (d[7] != 0x40) log_unsupported(device_name, "wave pan other than centre (40h)");
    message_channels = channels;
    wave_on = d[0] == 0x01;
    // A message that turns the wave off keeps the old rate code.
    if (wave_on) rate_code = d[3];
}

// Derives the wanted state from the wave setup, the control register and the last message, then
// moves playback to it. The second channel counts only when the first is on.
void Rap10::update(Time t) {
    Pair code = channels_of_code[(setup >> 12) & 7];
    int first = -1, second = -1;
    if (wave_on && !(setup & setup_halt) && (control & 0x02) && code.first >= 0) {
        first = code.first;
        if ((control & 0x01) && code.second >= 0) second = code.second;
        int set_up = second >= 0 ? 2 : 1;
        if (set_up != message_channels)
            log_unsupported(device_name, "an exclusive message for " + std::to_string(message_channels) +
                                             " channels while the wave setup has " + std::to_string(set_up));
    }
    bool w0 = control & 0x08, w1 = control & 0x04;
    bool now_playing = first >= 0;
    // Repeating a setting must not restart the clock, which would break the stream. The clock's
    // denominator holds the rate playback started with, so a new rate code shows up here.
    bool same = now_playing == playing && channel[0] == first && channel[1] == second && wide[0] == w0 &&
                wide[1] == w1 && clock.den == rate();
    if (same) return;
    // Before the channels change, since fetch() reads the channel numbers as they stand.
    catch_up(t);
    playing = now_playing;
    channel[0] = first;
    channel[1] = second;
    wide[0] = w0;
    wide[1] = w1;
    // A leftover half word belongs to the old stream and would shift the new one by a sample.
    spare_valid[0] = spare_valid[1] = false;
    if (!playing) {
        out.end();
        return;
    }
    clock.start(t, ns_per_s, rate());
    // Registered once and kept across stops; 0 means not yet.
    if (!audio_source) audio_source = audio_add_source([this](Time until) { render(until); });
    out.begin(t, clock.num, clock.den);
}

// Reads up to n samples for one side and returns how many it got, which is fewer if the DMA
// channel delivers less.
std::size_t Rap10::fetch(int which, std::int16_t* samples, std::size_t n) {
    int ch = channel[which];
    static thread_local std::vector<std::uint8_t> buf;
    if (wide[which]) {
        buf.resize(n * 2);
        std::size_t got = dma().to_device(ch, buf.data(), n);
        for (std::size_t i = 0; i < got; ++i) samples[i] = std::int16_t(buf[i * 2] | (buf[i * 2 + 1] << 8));
        return got;
    }
    // Two 8-bit samples a word, the low byte first.
    std::size_t have = 0;
    // The high byte left from the previous call's last word comes first, to keep memory order.
    if (spare_valid[which] && n > 0) {
        samples[have++] = std::int16_t(std::int8_t(spare[which]) * 256);
        spare_valid[which] = false;
    }
    // Rounded up to whole words. With n = 4 and a spare used, 3 samples are needed, so 2 words are
    // fetched and the fourth byte becomes the new spare.
    std::size_t words = (n - have + 1) / 2;
    buf.resize(words * 2);
    std::size_t got = dma().to_device(ch, buf.data(), words);
    for (std::size_t i = 0; i < got * 2; ++i) {
        if (have < n) {
            samples[have++] = std::int16_t(std::int8_t(buf[i]) * 256);
        } else {
            spare[which] = buf[i];
            spare_valid[which] = true;
        }
    }
    return have;
}

void Rap10::frames(std::int64_t n) {
    static thread_local std::vector<std::int16_t> s[2];
    const bool two = channel[1] >= 0;
    for (int w = 0; w < (two ? 2 : 1); ++w) {
        // Zeroed first, so samples the DMA does not deliver play as silence.
        s[w].assign(std::size_t(n), 0);
        fetch(w, s[w].data(), std::size_t(n));
    }
    for (std::int64_t i = 0; i < n; ++i) {
        std::int16_t l = s[0][std::size_t(i)];
        std::int16_t r = two ? s[1][std::size_t(i)] : l;
        out.push(l, r);
        if (tap) tap(clock.due_time(clock.done + 1 + i), l, r);
    }
    // Only after the loop, because the tap's times count from the frames done before this batch.
    clock.advance(n);
}

void Rap10::catch_up(Time t) {
    if (!playing) return;
    std::int64_t due = clock.due(t);
    while (due > 0) {
        std::int64_t n = std::min(due, chunk_frames);
        frames(n);
        due -= n;
    }
}

void Rap10::render(Time t) {
    catch_up(t);
    out.flush(t);
}

std::uint8_t Rap10::read(std::uint16_t p) {
    switch (p - port) {
        case 5: return control;
        case 6: return static_cast<std::uint8_t>(setup);
        case 7: return static_cast<std::uint8_t>(setup >> 8);
        default: return 0xFF;
    }
}

void Rap10::write(std::uint16_t p, std::uint8_t v) {
    Time t = machine().clock.now();
    switch (p - port) {
        case 5:
            control = v;
            update(t);
            return;
        // Held back with no effect on playback; reads of this port still return the setup in
        // force.
        case 6: setup_low = v; return;
        case 7:
            // A 16-bit register on an 8-bit bus: the high byte's write
            // takes both.
            setup = static_cast<std::uint16_t>(v << 8 | setup_low);
            update(t);
            return;
        default: return;
    }
}

void install_rap10(Machine& m, std::uint16_t port) {
    Rap10& card = add_device<Rap10>();
    card.port = port;
    Rap10* p = &card;
    map_ports(static_cast<std::uint16_t>(port + 5), static_cast<std::uint16_t>(port + 7),
              [p](std::uint16_t q) { return p->read(q); }, [p](std::uint16_t q, std::uint8_t v) { p->write(q, v); },
              [](std::uint16_t, Time) { return time_never; });
    // The card listens to every byte on the MIDI line and picks out its own exclusive messages.
    midi_line()->listeners.push_back([p](Time t, std::uint8_t b) { p->midi_byte(t, b); });
    m.catch_ups.push_back([p](Time t) { p->catch_up(t); });
}

Rap10* rap10() { return machine_booted() ? find_device<Rap10>() : nullptr; }

}  // namespace pc
