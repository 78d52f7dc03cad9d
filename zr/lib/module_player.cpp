/*
 * Plays four- and eight-channel modules on a Sound Blaster by mixing the voices in software.
 * start_module parses the song, builds the rate-dependent tables, places a DMA buffer in DOS
 * memory, hooks the interrupt and starts the card. From then on each card interrupt refills one
 * half of the buffer, with module_mix_half alternating between module_tick, which advances the
 * song, and module_mix_voices, which renders it. They share module_player, so the song has to be
 * parsed before the tables are built and both must be ready before the first interrupt.
 * stop_module releases what start_module took.
 */
#include "zr/lib/module_player.h"

#include <algorithm>
#include <cstring>

#include "pc/int_math.h"
#include "pc/program.h"
#include "zr/lib/digit.h"
#include "zr/lib/memory.h"
#include "zr/lib/sound_blaster.h"
#include "zr/lib/system_info.h"

namespace zr {

ModulePlayerState module_player;

namespace {

constexpr std::size_t sample_headers_at = 20;
constexpr std::size_t sample_header_size = 30;
constexpr std::size_t song_length_at = 950;
constexpr std::size_t orders_at = 952;
constexpr std::size_t signature_at = 1080;
constexpr std::size_t patterns_at = 1084;
constexpr std::uint64_t period_clock = 0x372C00;
constexpr int card_wait_reads = 65536;

std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] << 8 | b[at + 1]);
}

std::uint32_t pattern_size(const ModuleSong& s) { return static_cast<std::uint32_t>(s.channels) * 256; }

std::uint8_t clamp_volume(unsigned v) { return static_cast<std::uint8_t>(std::min(v, 64u)); }

// The voice starts the channel's sample from its beginning; before any
// sample was named the voice stays silent.
void restart_voice(ModuleSong& s, int c) {
    ModuleVoice& v = s.voice[static_cast<std::size_t>(c)];
    v.fraction = 0;
    if (s.channel[static_cast<std::size_t>(c)].sample == 0) {
        // With end at 0 and no loop length, module_mix_voices leaves this voice at its first
        // check.
        v.position = v.loop_start = v.end = 0;
        return;
    }
    const ModuleSample& smp = s.samples[s.channel[static_cast<std::size_t>(c)].sample - 1u];
    v.position = smp.start;
    v.loop_start = smp.loop_start;
    v.end = smp.loop_end;
}

void set_volume(ModuleSong& s, int c, std::uint8_t volume) {
    s.channel[static_cast<std::size_t>(c)].volume = volume;
    s.voice[static_cast<std::size_t>(c)].volume = volume;
}

// A note is four bytes, with the sample number split over two high nibbles. 11h ACh 2Ch 20h means
// sample 12h, period 1ACh (428) and effect C20h, which sets the volume to 32.
void play_note(ModuleSong& s, int c, const std::uint8_t* note) {
    ModuleChannel& ch = s.channel[static_cast<std::size_t>(c)];
    ModuleVoice& v = s.voice[static_cast<std::size_t>(c)];
    unsigned sample = (note[0] & 0xF0u) | (note[2] >> 4);
    unsigned period = (note[0] & 0x0Fu) << 8 | note[1];
    ch.effect = static_cast<std::uint16_t>((note[2] & 0x0Fu) << 8 | note[3]);
    // A module has 31 samples; a number above names none.
    if (sample != 0 && sample <= module_samples) {
        ch.sample = static_cast<std::uint8_t>(sample);
        set_volume(s, c, clamp_volume(s.samples[sample - 1].volume));
    }
    if (period != 0) {
        ch.period = static_cast<std::uint16_t>(period);
        // Sample bytes per output byte in 16.16 fixed point: rate 10000 and period 428 give 55364,
        // about 0.84.
        v.step = static_cast<std::uint32_t>(std::min<std::uint64_t>(module_player.step_base / period, 0xFFFFFFFFu));
        restart_voice(s, c);
    }
    unsigned command = ch.effect >> 8, xx = ch.effect & 0xFFu;
    switch (command) {
    case 0x9:
        // Runs after restart_voice, so the offset replaces the start set there: effect 902h begins
        // 512 bytes in.
        if (ch.sample != 0) v.position = s.samples[ch.sample - 1u].start + xx * 256;
        break;
    case 0xB:
        // next_row adds 1 to both values: row 64 then forces a new pattern and the order becomes
        // xx. For xx = 0 the byte holds 255 and wraps back to 0.
        s.order_index = static_cast<std::uint8_t>(xx - 1);
        s.row = 64;
        break;
    case 0xC:
        set_volume(s, c, clamp_volume(xx));
        break;
    case 0xD:
        s.row = 64;
        break;
    case 0xF:
        if (xx == 0) break;
        // Below 20h the value is the ticks per row, and the counter is set as well because
        // next_row loaded it with the old speed before playing the notes. From 20h up it is the
        // tempo, which therefore never becomes 0 here and stays a valid divisor.
        if (xx < 0x20) {
            s.speed = s.tick_counter = static_cast<std::uint8_t>(xx);
        } else {
            s.tempo = static_cast<std::uint8_t>(xx);
            module_player.samples_per_tick = module_samples_per_tick(module_player.rate, s.tempo);
        }
        break;
    default:
        break;
    }
}

void next_row(ModuleSong& s) {
    s.tick_counter = s.speed;
    s.row = static_cast<std::uint8_t>(s.row + 1);
    if (s.row > 63) {
        s.row = 0;
        s.order_index = static_cast<std::uint8_t>(s.order_index + 1);
        // The order table has 128 entries whatever length the song claims.
        if (s.order_index >= std::min<unsigned>(s.song_length, 128)) s.order_index = 0;
        s.pattern_pointer = static_cast<std::uint32_t>(patterns_at + s.orders[s.order_index] * pattern_size(s));
    }
    for (int c = 0; c < s.channels; ++c) {
        play_note(s, c, s.image.data() + s.pattern_pointer);
        s.pattern_pointer += 4;
    }
}

void volume_slides(ModuleSong& s) {
    for (int c = 0; c < s.channels; ++c) {
        std::uint16_t e = s.channel[static_cast<std::size_t>(c)].effect;
        if ((e >> 8) != 0xA) continue;
        int x = e >> 4 & 0xF, y = e & 0xF, volume = s.channel[static_cast<std::size_t>(c)].volume;
        // x takes precedence over y. The limits keep the volume within the 65 rows of the volume
        // table: effect A40h takes 62 to 64.
        volume = x > 0 ? std::min(volume + x, 64) : std::max(volume - y, 0);
        set_volume(s, c, static_cast<std::uint8_t>(volume));
    }
}

std::uint16_t card_port(int offset) { return pc::u16(module_player.port + offset); }

// The player's own card primitives: its waits are longer than the sample
// player's, and it talks to the card it was given rather than the detected one.
void card_write(std::uint8_t byte) {
    // The wait is bounded: after 65536 busy reads the byte is sent regardless, so a card that
    // stays busy delays the program but does not hang it.
    for (int i = 0; i < card_wait_reads && (pc::inp(card_port(0x0C)) & 0x80); ++i) {
    }
    pc::outp(card_port(0x0C), byte);
}

bool card_reset() {
    pc::outp(card_port(0x06), 1);
    for (int i = 0; i < 4; ++i) pc::inp(card_port(0x06));
    pc::outp(card_port(0x06), 0);
    for (int i = 0; i < card_wait_reads; ++i)
        if (pc::inp(card_port(0x0E)) & 0x80) break;
    return pc::inp(card_port(0x0A)) == 0xAA;
}

std::uint8_t irq_vector_fixed(int irq) { return static_cast<std::uint8_t>(irq < 8 ? irq + 8 : irq + 0x68); }

// Both controllers' masks as one 16-bit value, the slave's in the high byte.
void set_line_masked(int irq, bool masked) {
    unsigned high = pc::inp(0xA1), low = pc::inp(0x21);
    // IRQ 10 is bit 400h here, which is bit 2 of the mask at port A1h.
    unsigned masks = high << 8 | low, bit = 1u << (irq & 15);
    masks = masked ? masks | bit : masks & ~bit;
    pc::outp(0xA1, static_cast<std::uint8_t>(masks >> 8));
    pc::outp(0x21, static_cast<std::uint8_t>(masks));
}

bool card_present() { return system_info.sb_present == -1; }

}  // namespace

bool module_parse(std::span<const std::uint8_t> image, ModuleSong& song) {
    if (image.size() < patterns_at) return false;
    int channels = 0;
    const char* sig = reinterpret_cast<const char*>(image.data() + signature_at);
    if (std::memcmp(sig, "M.K.", 4) == 0 || std::memcmp(sig, "FLT4", 4) == 0) channels = 4;
    else if (std::memcmp(sig, "8CHN", 4) == 0) channels = 8;
    else return false;

    // Built in a local and stored at the end, so a refused image leaves song untouched.
    ModuleSong s;
    s.image = image;
    s.channels = channels;
    s.song_length = image[song_length_at];
    std::copy_n(image.begin() + orders_at, s.orders.size(), s.orders.begin());
    // Taken over the whole order table, beyond song_length too, so that no entry can name a
    // pattern outside the size checked below.
    s.patterns = *std::max_element(s.orders.begin(), s.orders.end()) + 1;
    std::uint64_t address = patterns_at + std::uint64_t(s.patterns) * pattern_size(s);
    // Patterns are read without a bound as the song plays: they must all be
    // there. Sample data past the end is cut off instead, so a short module
    // still plays what it has.
    if (address > image.size()) return false;
    auto cut = [&](std::uint64_t a) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(a, image.size())); };
    for (int i = 0; i < module_samples; ++i) {
        std::size_t h = sample_headers_at + std::size_t(i) * sample_header_size;
        std::uint32_t length = be16(image, h + 22), repeat_offset = be16(image, h + 26), repeat_length = be16(image, h + 28);
        ModuleSample& smp = s.samples[std::size_t(i)];
        smp.volume = image[h + 25];
        smp.start = cut(address);
        // Lengths count 16-bit words. With a loop, the voice turns back at the loop's end rather
        // than the sample's; without one, loop_start equals loop_end, and that zero distance stops
        // the voice.
        if (repeat_length != 0 && repeat_length != 1) {
            std::uint64_t loop_start = address + 2ull * repeat_offset;
            smp.loop_start = cut(loop_start);
            smp.loop_end = cut(loop_start + 2ull * repeat_length);
        } else {
            smp.loop_start = smp.loop_end = cut(address + 2ull * length);
        }
        // Advances uncut, so samples that lie wholly past the image's end become empty.
        address += 2ull * length;
    }
    song = s;
    return true;
}

// Rate 22050 at tempo 125 gives 441. The tempo must not be 0.
std::int32_t module_samples_per_tick(std::uint32_t rate, std::uint8_t tempo) {
    // At least one, so that a very low rate cannot stall the mixer's loop.
    return std::max<std::int32_t>(1, static_cast<std::int32_t>(rate * 640u / (tempo * 256u)));
}

// Takes the high byte of signed sample times volume, halved for eight channels so that the voices'
// sum stays within a byte around 80h. At volume 64, four voices at -128 add -32 each and reach 0;
// four at 127 add 31 each and reach 252.
std::uint8_t module_volume_entry(int volume, std::uint8_t sample, int channels) {
    int k = channels == 8 ? 1 : 0;
    int scaled = (static_cast<std::int8_t>(sample) * volume) >> k;
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(scaled) >> 8);
}

void module_tick() {
    ModuleSong& s = module_player.song;
    // At speed 6 five ticks slide the volumes and the sixth plays a row. A counter of 0 starts a
    // row too; its wrap to 255 does no harm because next_row reloads it.
    std::uint8_t was = s.tick_counter;
    s.tick_counter = static_cast<std::uint8_t>(was - 1);
    if (was < 2) next_row(s);
    else volume_slides(s);
}

// Adds to what out already holds, so the caller must first fill it with the 80h midpoint.
void module_mix_voices(std::uint8_t* out, int count) {
    ModuleSong& s = module_player.song;
    const std::uint8_t* image = s.image.data();
    for (int c = 0; c < s.channels; ++c) {
        ModuleVoice& v = s.voice[static_cast<std::size_t>(c)];
        const std::uint8_t* row = module_player.volume_table.data() + std::size_t(v.volume) * 256;
        const std::uint32_t end = v.end, wrap = v.end - v.loop_start;
        std::uint32_t position = v.position, fraction = v.fraction & 0xFFFF;
        const std::uint32_t whole = v.step >> 16, part = v.step & 0xFFFF;
        for (int i = 0; i < count; ++i) {
            // Past the end the voice steps back by the loop length. Without a loop that length is
            // 0, the position is still past the end and the voice drops out, which keeps reads
            // inside the bounds cut by module_parse.
            if (position >= end) {
                position -= wrap;
                if (position >= end) break;
            }
            out[i] = static_cast<std::uint8_t>(out[i] + row[image[position]]);
            fraction += part;
            position += whole + (fraction >> 16);
            fraction &= 0xFFFF;
        }
        v.position = position;
        v.fraction = fraction;
    }
}

// Needs a parsed song, whose channel count scales the volume table and whose tempo sets the tick
// length, and a rate other than 0, since it divides by it.
void module_output_set(std::uint16_t rate) {
    ModulePlayerState& m = module_player;
    m.rate = rate;
    m.step_base = (period_clock << 16) / rate;
    m.samples_per_tick = module_samples_per_tick(rate, m.song.tempo);
    for (int v = 0; v <= 64; ++v)
        for (int b = 0; b < 256; ++b)
            m.volume_table[std::size_t(v) * 256 + std::size_t(b)] =
                module_volume_entry(v, static_cast<std::uint8_t>(b), m.song.channels);
}

void module_mix_half(std::uint8_t* half) {
    ModulePlayerState& m = module_player;
    std::memset(half, 0x80, module_half);
    int produced = 0;
    while (produced < module_half) {
        if (m.tick_remaining <= 0) {
            module_tick();
            // Added after module_tick, so a tempo change in the new row already counts for this
            // tick. Adding instead of assigning carries over the last chunk's overshoot.
            m.tick_remaining += m.samples_per_tick;
        }
        // Rounded up to 64 bytes where the half has room: 441 due become 448, and the -7 left over
        // shortens the next tick. If the count is still not positive, the chunk is 0 and another
        // tick runs.
        int chunk = std::min(module_half - produced, (m.tick_remaining + 63) & ~63);
        m.tick_remaining -= chunk;
        module_mix_voices(half + produced, chunk);
        produced += chunk;
    }
}

void mix_module_half() {
    ModulePlayerState& m = module_player;
    std::uint32_t destination = m.buffer + static_cast<std::uint32_t>(m.half_toggle);
    m.half_toggle ^= module_half;
    std::uint8_t half[module_half];
    module_mix_half(half);
    pc::mem_write(destination, half, sizeof half);
}

// Reading port 0Eh acknowledges the card. The next transfer starts before the mixing so that the
// sound runs on while a half is refilled. Interrupts are enabled after the end-of-interrupt, so
// the long mixing does not hold up other devices.
void module_irq_handler(pc::Regs&) {
    pc::inp(card_port(0x0E));
    card_write(0x14);
    card_write(module_half - 1);
    card_write(0);
    if (module_player.irq >= 8) pc::outp(0xA0, 0x20);
    pc::outp(0x20, 0x20);
    pc::sti();
    mix_module_half();
}

LibErrorCode start_module(std::span<const std::uint8_t> module, std::uint16_t rate, std::uint16_t port, int irq,
                          int dma) {
    ModulePlayerState& m = module_player;
    m.port = port;
    m.irq = irq;
    m.dma = dma;
    m.rate = rate;
    m.result = err::module_unsupported;
    // A rate of 0 has no step or time constant; it is refused as the module is.
    if (rate == 0 || !module_parse(module, m.song)) return m.result;
    module_output_set(rate);

    m.result = err::module_no_buffer;
    std::uint32_t block = reserve_B_mem(module_block_paragraphs * 16);
    if (!block) return m.result;
    m.block = block;
    m.selector = memory.bmem_selector;
    // The DMA buffer must not cross a 64 KB page; the volume table, 65 rows
    // of 256, fits on either side of it within the block.
    if ((block >> 16) == ((block + 319) >> 16)) {
        m.buffer = block;
        m.volume_table_at = (block + 320 + 255) & ~0xFFu;
    } else {
        // Block 2FF00h would cross at 30000h, so the table takes 2FF00h to 33FFFh and the buffer
        // goes to 34100h. The 4200h covers the table's 4100h bytes plus up to FFh of alignment.
        m.volume_table_at = (block + 255) & ~0xFFu;
        m.buffer = block + 0x4200;
    }
    pc::mem_fill(m.buffer, 0x80, module_buffer_size);
    pc::mem_write(m.volume_table_at, m.volume_table.data(), m.volume_table.size());

    m.tick_remaining = 0;
    m.half_toggle = 0;
    card.dma_channel = static_cast<std::uint8_t>(dma);
    card.dma_address = m.buffer;
    card.dma_length = module_buffer_size;
    dma_program(0x58);

    // The old vector is saved before it is replaced, and the line is unmasked only once the new
    // handler is in place.
    std::uint8_t vector = irq_vector_fixed(irq);
    dos_vector_get(vector, m.saved_selector, m.saved_offset);
    m.vector_saved = true;
    pc::dpmi::FarHandler handler = pc::dpmi::far_handler(module_irq_handler);
    dos_vector_set(vector, handler.selector, handler.offset);
    set_line_masked(irq, false);

    m.result = err::none;
    if (!card_reset()) {
        m.result = err::module_card_reset;
        // Vector, line and block are already taken at this point; stop_module gives them back and
        // leaves m.result alone.
        stop_module();
        return m.result;
    }
    card_write(0xD1);
    card_write(0x40);
    // The time constant comes from the microseconds per sample: rate 22050 gives 45, so 211 is
    // sent.
    card_write(static_cast<std::uint8_t>(256 - 1000000 / rate));
    card_write(0x14);
    card_write(module_half - 1);
    card_write(0);
    return m.result;
}

// Masks the line before the old vector returns, and the DMA channel before its buffer is freed.
// vector_saved and block are cleared so that a second call, such as the one at exit, neither
// restores nor frees again.
void stop_module() {
    ModulePlayerState& m = module_player;
    card_reset();
    card_write(0xD3);
    set_line_masked(m.irq, true);
    if (m.vector_saved) dos_vector_set(irq_vector_fixed(m.irq), m.saved_selector, m.saved_offset);
    m.vector_saved = false;
    pc::outp(0x0A, static_cast<std::uint8_t>((m.dma & 3) | 4));
    if (m.block) free_B_mem(m.selector);
    m.block = 0;
    m.selector = 0;
}

LibErrorCode start_module_player(std::span<const std::uint8_t> module, std::uint16_t rate) {
    if (!card_present()) return err::module_no_card;
    // The manager hooks the same interrupt, so it is removed before start_module saves the vector.
    if (module_player.record.installed == -1) Remove_module_manager();
    if (!module_player.exit_registered) {
        pc::crt::atexit(stop_module);
        module_player.exit_registered = true;
    }
    return start_module(module, rate, static_cast<std::uint16_t>(sb_port), system_info.sb_irq, system_info.sb_dma);
}

// Hooks module_irq_handler through the interrupt record and sends the card no command itself.
// While the manager is installed, a further call succeeds without applying its mode.
LibErrorCode Init_module_manager(std::uint32_t mode) {
    if (!card_present()) return err::module_no_card;
    IrqHandlerRecord& r = module_player.record;
    if (r.installed == -1) return err::none;
    int irq = system_info.sb_irq;
    r.vector = irq_vector_fixed(irq);
    r.pic_line = static_cast<std::uint8_t>(irq + 8);
    r.flags = mode;
    set_irq_handler(r, module_irq_handler);
    prepare_irq_handler(r, Remove_module_manager);
    install_irq_handler(r);
    digit.module_player_installed = true;
    return memory.bmem_error != err::none ? err::module_no_buffer : err::none;
}

void Remove_module_manager() {
    remove_irq_handler(module_player.record);
    digit.module_player_installed = false;
}

// Goes by the manager's record, not by whether a song is playing.
void stop_module_if_installed() {
    if (module_player.record.installed != -1) return;
    stop_module();
    Remove_module_manager();
}

}  // namespace zr
