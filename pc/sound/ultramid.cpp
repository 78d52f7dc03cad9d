/*
 * Acts as a resident driver for the GUS: it plays MIDI notes from patches in card memory and
 * streams digital sound supplied by a program's callback. Loading claims a software interrupt
 * vector and the card's IRQ; calls then arrive in entry, which dispatches on AX. Notes and digital
 * voices share one table of slots, indexed by the card's voice number. After a voice starts, the
 * card's interrupts move it on: card_interrupt advances a note's envelope or has a digital voice
 * refill the half it has just played. The driver must be resident before either path does
 * anything.
 */
#include "pc/sound/ultramid.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/log.h"
#include "pc/machine.h"
#include "pc/shell/shell.h"
#include "pc/sound/gus.h"
#include "pc/sound/instrument_set.h"

namespace pc {

namespace {

// The resident block: "ULTRAMID" at 103h, the entry at 110h, the cells a
// data callback answers through at 120h-129h, the driver's stack below 800h.
constexpr std::uint16_t block_paragraphs = 0x80;
constexpr std::uint16_t signature_offset = 0x103;
constexpr std::uint16_t entry_offset = 0x110;
constexpr std::uint16_t answer_buffer = 0x120;  // 32-bit: the part's real-mode address
constexpr std::uint16_t answer_count = 0x124;   // 32-bit: its bytes
constexpr std::uint16_t answer_rate = 0x128;    // 16-bit: its rate
constexpr std::uint16_t stack_top = 0x800;
// Loading takes the first free vector in this range.
constexpr std::uint8_t first_vector = 0x78, last_vector = 0x7D;

constexpr int voice_count = 32;
constexpr int drum_channel = 9;
constexpr int patch_base = 32;          // card memory below it stays silent
constexpr int patch_gap = 32;           // zero bytes behind each patch
constexpr int floor_volume = 0x040;     // where a note's ramps begin and end (12-bit)
constexpr double steps_per_db = 256.0 / 6.0206;  // of the 12-bit volume
constexpr std::uint32_t bank_bytes = 0x40000;    // 16-bit voices address within one

// A patch in card memory: addresses as the card's voices take them (bytes
// for 8-bit data, samples within the bank for 16-bit).
struct Patch {
    // The end is the last sample itself, not the one behind it.
    std::uint32_t start = 0, end = 0, loop_start = 0, loop_end = 0;
    bool looped = false;
    bool bits16 = false;
    std::uint32_t rate = 22050;
    int root_key = 60, fine_cents = 0;
};

struct Channel {
    int program = 0;
    int volume = 100, expression = 127, pan = 64;
    int bend = 0;            // -8192..8191
    int bend_range = 2;      // semitones
    bool sustain = false;
    int rpn = 0x3FFF;        // the selected registered parameter (3FFFh: none)
};

enum class Kind { free, note, digital };
enum class Stage { attack, decay, sustain, release };

// What one card voice is doing; the slot's index is the voice number. The sound and patch pointers
// refer into the instrument set and UltraMid::patches, so the patches must not be rebuilt while a
// note is using them.
struct Slot {
    Kind kind = Kind::free;
    std::uint32_t age = 0;
    // A note.
    int channel = 0, key = 0, velocity = 0;
    bool held = false;      // its key is up while the pedal holds it
    bool drum = false;
    Stage stage = Stage::attack;
    const InstrumentVoice* sound = nullptr;
    const Patch* patch = nullptr;
    // A digital voice.
    std::uint32_t memory = 0;        // card byte address of its first half
    std::uint32_t half_bytes = 0;    // bytes a half holds
    std::uint32_t bytes[2] = {0, 0};  // card bytes of data in each half
    int playing = 0;                 // the half being played
    // Set until the first boundary interrupt, which asks for the second part without changing
    // halves.
    bool starting = true;            // its second part is still to be asked for
    bool ended = false;              // no further part comes
    bool bits16 = false, stereo = false;
    std::uint16_t callback_segment = 0, callback_offset = 0;
    std::uint16_t rate = 22050;
    // Differs for each play call, so ask_for_part can tell whether the slot still holds the same
    // sound after the callback.
    std::uint32_t serial = 0;
};

struct UltraMid {
    bool resident = false;
    std::uint16_t segment = 0;
    std::uint8_t vector = 0;
    std::uint32_t saved_vector = 0;
    Vector saved_irq_handler;
    std::vector<Patch> patches;
    // Rounded up to 32 bytes; the memory that allocate hands out begins here.
    std::uint32_t patches_end = 0;
    // Ordered by address, which allocate relies on to find the gaps between blocks.
    std::map<std::uint32_t, std::uint32_t> allocations;  // card address -> bytes
    std::array<Slot, voice_count> slots{};
    std::array<Channel, 16> channels{};
    std::uint32_t ages = 0, serials = 0;
    // The MIDI stream: running status and the data bytes of a message.
    std::uint8_t status = 0;
    std::uint8_t data[2] = {0, 0};
    int have = 0;
    bool in_sysex = false;
    bool client = false;  // a program announced itself (1Ah)
};

UltraMid* driver() { return machine_booted() ? find_device<UltraMid>() : nullptr; }

// --- the card ---

void voice_reg(int voice, std::uint8_t reg, std::uint16_t value) {
    // The card's voice registers are reached through a selected voice, so the selection has to
    // come before the access. It stays changed afterwards. The card must exist.
    Gus& g = *gus();
    g.voice_select = static_cast<std::uint8_t>(voice);
    g.write_register(reg, value);
}

std::uint16_t voice_read(int voice, std::uint8_t reg) {
    Gus& g = *gus();
    g.voice_select = static_cast<std::uint8_t>(voice);
    return g.read_register(reg);
}

// Addresses with nine bits of fraction, as the address registers hold them.
void set_address(int voice, std::uint8_t high_reg, std::uint32_t address) {
    // The high register takes the upper 13 bits and the next register the lower 16. Address 12345h
    // becomes 2468A00h, written as 0246h and 8A00h.
    std::uint32_t a = address << 9;
    voice_reg(voice, high_reg, static_cast<std::uint16_t>((a >> 16) & 0x1FFF));
    voice_reg(voice, static_cast<std::uint8_t>(high_reg + 1), static_cast<std::uint16_t>(a));
}

void silence(int voice) {
    // Both the voice and its ramp are stopped before the volume is cleared, since a running ramp
    // would move the volume again. These writes also leave the voice's two interrupt enables off.
    voice_reg(voice, 0x00, 0x03);
    voice_reg(voice, 0x0D, 0x03);
    voice_reg(voice, 0x09, 0);
}

// A card byte address as a 16-bit voice addresses it.
std::uint32_t sample_address(std::uint32_t byte_address) {
    // The bank bits stay and only the offset within the bank is halved: byte 40010h is sample
    // address 40008h.
    return (byte_address & 0xC0000) | ((byte_address & 0x3FFFF) >> 1);
}

double output_rate() { return gus()->rate(); }

std::uint16_t frequency_for(double samples_per_second) {
    // 1024 stands for one sample per output frame, so 22050 samples a second at an output rate of
    // 44100 gives 512. The lower clamp keeps a very slow voice from standing still.
    double fc = samples_per_second / output_rate() * 1024.0;
    return static_cast<std::uint16_t>(std::clamp(std::lround(fc), 2L, 0xFFFEL));
}

// A ramp covering `steps` of the 12-bit volume in `ms`: its rate byte.
std::uint8_t ramp_rate(int steps, int ms) {
    double frames = std::max(1.0, ms / 1000.0 * output_rate());
    double per_frame = std::max(1, steps) / frames;
    // The top two bits of the rate byte choose how many frames pass between increments. The first
    // range whose increment is at least 1 is used: 2000 steps in 100 ms at 44100 is 0.45 a frame,
    // too small for range 0, but 3.6 every 8 frames, giving 44h.
    static constexpr int period[4] = {1, 8, 64, 512};
    for (int range = 0; range < 4; ++range) {
        double inc = per_frame * period[range];
        if (inc <= 63.0) {
            if (inc < 1.0 && range < 3) continue;
            return static_cast<std::uint8_t>(range << 6 | std::clamp(int(std::lround(inc)), 1, 63));
        }
    }
    return 0x3F;  // as fast as the card ramps
}

// Ramps the voice's volume from where it stands to `target` in `ms`.
void ramp_to(int voice, int target, int ms) {
    int current = voice_read(voice, 0x89) >> 4;
    target = std::clamp(target, floor_volume, 0xFFF);
    // No ramp starts here, so no ramp interrupt follows. release frees a voice already at the
    // floor itself for that reason.
    if (current == target) return;
    bool down = target < current;
    int low = std::min(current, target), high = std::max(current, target);
    voice_reg(voice, 0x06, ramp_rate(high - low, ms));
    // The bounds hold only the upper eight bits of the 12-bit volume. The low one rounds down and
    // the high one up, so the ramp spans both ends: a high of ABCh becomes ACh.
    voice_reg(voice, 0x07, static_cast<std::uint16_t>(low >> 4));
    voice_reg(voice, 0x08, static_cast<std::uint16_t>((high + 15) >> 4));
    // Written last, because clearing the stop bits starts the ramp with the rate and bounds just
    // set. 20h asks for an interrupt at the bound and 40h makes the ramp fall.
    voice_reg(voice, 0x0D, static_cast<std::uint8_t>(0x20 | (down ? 0x40 : 0)));
}

// --- patches ---

void load_patches(UltraMid& d) {
    Gus& g = *gus();
    const InstrumentSet& set = instrument_set();
    // 16-bit patches when they leave room; else 8-bit ones.
    std::size_t words = 0;
    for (const InstrumentSample& s : set.samples) words += s.data.size() + patch_gap;
    // Two bytes a sample, with 64 KB left over for digital sound. A set of 300,000 samples, gaps
    // included, needs 665,536 bytes: a 1 MB card gets 16-bit patches, a 512 KB card 8-bit ones.
    const bool bits16 = g.dram.size() >= 2 * words + 64 * 1024;
    std::uint32_t at = patch_base;
    d.patches.clear();
    for (const InstrumentSample& s : set.samples) {
        const std::uint32_t bytes = std::uint32_t(s.data.size()) * (bits16 ? 2 : 1);
        // A 16-bit patch that would cross a bank moves to the next: 2000h bytes at 3F000h would
        // end at 40FFFh, so they go to 40000h.
        if (bits16 && (at / bank_bytes) != ((at + bytes - 1) / bank_bytes)) at = (at / bank_bytes + 1) * bank_bytes;
        Patch p;
        p.bits16 = bits16;
        p.rate = s.rate;
        p.root_key = s.root_key;
        p.fine_cents = s.fine_cents;
        p.looped = s.looped;
        if (at + bytes + patch_gap > g.dram.size()) {
            log_unsupported("UltraMID", "patches beyond the card's memory (a larger gus.memory_kb holds them)");
            // Loading stops rather than skipping this sample, so that patch n remains sample n.
            // note_on ignores sounds whose sample lies beyond the patches loaded.
            break;
        }
        for (std::size_t i = 0; i < s.data.size(); ++i) {
            if (bits16) {
                g.dram[at + 2 * i] = static_cast<std::uint8_t>(s.data[i]);
                g.dram[at + 2 * i + 1] = static_cast<std::uint8_t>(std::uint16_t(s.data[i]) >> 8);
            } else {
                // The high byte alone is the sample in signed 8-bit form.
                g.dram[at + i] = static_cast<std::uint8_t>(s.data[i] >> 8);
            }
        }
        const std::uint32_t first = bits16 ? sample_address(at) : at;
        p.start = first;
        p.end = first + std::uint32_t(s.data.size()) - 1;
        p.loop_start = first + s.loop_start;
        p.loop_end = first + s.loop_end;
        d.patches.push_back(p);
        at += bytes + patch_gap;
    }
    d.patches_end = (at + 31) & ~31u;
}

// --- voices ---

int take_voice(UltraMid& d, bool for_digital) {
    for (int i = 0; i < voice_count; ++i)
        if (d.slots[std::size_t(i)].kind == Kind::free) return i;
    // The oldest note dying away, else the oldest note.
    int best = -1;
    // The first pass considers only notes in release, the second every note. Digital voices are
    // never taken, so the result is -1 when all the slots hold them.
    for (int pass = 0; pass < 2 && best < 0; ++pass) {
        for (int i = 0; i < voice_count; ++i) {
            const Slot& s = d.slots[std::size_t(i)];
            if (s.kind != Kind::note || (pass == 0 && s.stage != Stage::release)) continue;
            if (best < 0 || s.age < d.slots[std::size_t(best)].age) best = i;
        }
    }
    (void)for_digital;
    // Only the card's voice is stopped; the slot keeps its old contents until the caller
    // overwrites it.
    if (best >= 0) silence(best);
    return best;
}

// Resetting the slot also clears its pointers and serial. A reference a caller still holds then
// sees a free slot, so its kind has to be checked again.
void free_voice(UltraMid& d, int v) {
    silence(v);
    d.slots[std::size_t(v)] = Slot{};
}

// --- notes ---

double db_of(int value127) {
    if (value127 <= 0) return 96.0;
    // Amplitude follows the square of the value: 127 is 0 dB and 64 about 11.9 dB down. The result
    // stops at 96 dB, the value zero gives as well.
    return std::min(96.0, -40.0 * std::log10(value127 / 127.0));
}

// The note's peak and sustain volumes (12-bit).
void note_levels(const UltraMid& d, const Slot& s, int& peak, int& sustain) {
    const Channel& c = d.channels[std::size_t(s.channel)];
    // Attenuations in dB add up, where amplitudes would multiply. With no level_db, full velocity
    // and expression and a channel volume of 100, the sum is 4.15 dB or about 177 steps, for a
    // peak of F4Eh.
    double db = s.sound->level_db + db_of(s.velocity) + db_of(c.volume) + db_of(c.expression);
    peak = std::clamp(int(std::lround(0xFFF - db * steps_per_db)), floor_volume, 0xFFF);
    sustain = std::clamp(int(std::lround(peak - s.sound->sustain_db * steps_per_db)), floor_volume, 0xFFF);
}

// A drum may name its own key and ignores the bend. For a note, key 72 on a patch rooted at 60
// doubles the patch's rate, and a bend of 4096 with a range of 2 adds one semitone.
std::uint16_t note_frequency(const UltraMid& d, const Slot& s) {
    const Channel& c = d.channels[std::size_t(s.channel)];
    const int key = s.drum && s.sound->key >= 0 ? s.sound->key : s.key;
    double semis = key - s.patch->root_key - s.patch->fine_cents / 100.0;
    if (!s.drum) semis += c.bend_range * (c.bend / 8192.0);
    return frequency_for(s.patch->rate * std::pow(2.0, semis / 12.0));
}

// Scales 0-127 to the card's 16 positions, rounding to the nearest: 0 gives 0, 64 gives 8 and 127
// gives 15.
int pan_of(int pan127) { return std::clamp((pan127 * 15 + 63) / 127, 0, 15); }

void note_on(UltraMid& d, int channel, int key, int velocity) {
    const InstrumentSet& set = instrument_set();
    const bool drum = channel == drum_channel;
    const InstrumentVoice& sound = drum ? set.drums[std::size_t(key)] : set.programs[std::size_t(d.channels[std::size_t(channel)].program)];
    // Checked before a voice is taken, so that a sound without a patch doesn't cut off another
    // note.
    if (sound.sample < 0 || std::size_t(sound.sample) >= d.patches.size()) return;
    const int v = take_voice(d, false);
    if (v < 0) return;
    Slot& s = d.slots[std::size_t(v)];
    // The slot is filled in first because note_levels and note_frequency read the channel, key,
    // sound and patch from it.
    s = Slot{};
    s.kind = Kind::note;
    s.age = ++d.ages;
    s.channel = channel;
    s.key = key;
    s.velocity = velocity;
    s.drum = drum;
    s.sound = &sound;
    s.patch = &d.patches[std::size_t(sound.sample)];
    const Patch& p = *s.patch;
    int peak = 0, sustain = 0;
    note_levels(d, s, peak, sustain);

    silence(v);
    voice_reg(v, 0x01, note_frequency(d, s));
    voice_reg(v, 0x0C, static_cast<std::uint16_t>(pan_of(drum ? sound.pan : d.channels[std::size_t(channel)].pan)));
    set_address(v, 0x0A, p.start);
    set_address(v, 0x02, p.looped ? p.loop_start : p.start);
    set_address(v, 0x04, p.looped ? p.loop_end : p.end);
    // A short attack sets the peak directly. A longer one climbs from the floor, and the ramp's
    // interrupt later brings note_ramp_done to start the decay.
    if (sound.attack_ms <= 2) {
        voice_reg(v, 0x09, static_cast<std::uint16_t>(peak << 4));
        s.stage = Stage::attack;
    } else {
        voice_reg(v, 0x09, static_cast<std::uint16_t>(floor_volume << 4));
        ramp_to(v, peak, sound.attack_ms);
        s.stage = Stage::attack;
    }
    // 04h selects 16-bit data and 08h looping. A one-shot gets 20h instead, an interrupt at its
    // end, by which card_interrupt frees the voice; a looped patch sounds until its envelope ends
    // it.
    std::uint8_t control = static_cast<std::uint8_t>((p.bits16 ? 0x04 : 0) | (p.looped ? 0x08 : 0x20));
    voice_reg(v, 0x00, control);
    // An attack with no ramp is over at once.
    if (sound.attack_ms <= 2) {
        s.stage = Stage::decay;
        // decay_ms is the time for a fall of 96 dB, about 4082 steps, and a smaller fall takes its
        // share: 1021 steps with a decay_ms of 1000 take 250 ms.
        if (sound.decay_ms > 0 && sustain < peak) ramp_to(v, sustain, int(std::lround(sound.decay_ms * (peak - sustain) / (96.0 * steps_per_db))));
        else s.stage = Stage::sustain;
    }
}

void release(UltraMid& d, int v) {
    Slot& s = d.slots[std::size_t(v)];
    if (s.kind != Kind::note || s.stage == Stage::release) return;
    s.stage = Stage::release;
    s.held = false;
    // The fall starts from the volume the voice has now, which may be partway through its attack
    // or decay, and the time is scaled to that distance.
    int current = voice_read(v, 0x89) >> 4;
    ramp_to(v, floor_volume, std::max(1, int(std::lround(s.sound->release_ms * (current - floor_volume) / (96.0 * steps_per_db)))));
    // Already at the floor: nothing left to hear.
    if (current <= floor_volume) free_voice(d, v);
}

void note_off(UltraMid& d, int channel, int key) {
    if (channel == drum_channel) return;  // drums play to their end
    for (int v = 0; v < voice_count; ++v) {
        Slot& s = d.slots[std::size_t(v)];
        // More than one voice may be sounding the same key, and each of them is let go. Those
        // already in release are passed over, so their ramps aren't restarted.
        if (s.kind != Kind::note || s.channel != channel || s.key != key || s.stage == Stage::release) continue;
        // With the pedal down the note sounds on, marked as held; controller 64 releases the
        // marked notes when the pedal comes up.
        if (d.channels[std::size_t(channel)].sustain) s.held = true;
        else release(d, v);
    }
}

// A ramp of a note reached its bound: the envelope's next stage.
void note_ramp_done(UltraMid& d, int v) {
    Slot& s = d.slots[std::size_t(v)];
    // The levels are worked out afresh, so a volume or expression change made during the attack
    // reaches the decay's target.
    int peak = 0, sustain = 0;
    note_levels(d, s, peak, sustain);
    switch (s.stage) {
    case Stage::attack:
        s.stage = Stage::decay;
        if (s.sound->decay_ms > 0 && sustain < peak) {
            ramp_to(v, sustain, int(std::lround(s.sound->decay_ms * (peak - sustain) / (96.0 * steps_per_db))));
            break;
        }
        s.stage = Stage::sustain;
        break;
    case Stage::decay:
        s.stage = Stage::sustain;
        if (sustain <= floor_volume) free_voice(d, v);  // died away
        break;
    // The 10 ms ramps of channel_levels_changed end here, with no further stage to enter.
    case Stage::sustain: break;
    case Stage::release: free_voice(d, v); break;
    }
}

void channel_levels_changed(UltraMid& d, int channel) {
    for (int v = 0; v < voice_count; ++v) {
        Slot& s = d.slots[std::size_t(v)];
        // Only sustained notes follow the change at once. One still in its attack picks it up when
        // note_ramp_done computes the levels again.
        if (s.kind != Kind::note || s.channel != channel || s.stage != Stage::sustain) continue;
        int peak = 0, sustain = 0;
        note_levels(d, s, peak, sustain);
        ramp_to(v, sustain, 10);
    }
}

void channel_pitch_changed(UltraMid& d, int channel) {
    for (int v = 0; v < voice_count; ++v) {
        const Slot& s = d.slots[std::size_t(v)];
        // Writes the frequency alone, so the voice plays on from where it is.
        if (s.kind == Kind::note && s.channel == channel && !s.drum) voice_reg(v, 0x01, note_frequency(d, s));
    }
}

// Controller 120 cuts the notes at once, and 123 lets them go as if their keys had come up, so the
// pedal still holds them. Unlike note_off, both also act on the drum channel.
void all_off(UltraMid& d, int channel, bool at_once) {
    for (int v = 0; v < voice_count; ++v) {
        Slot& s = d.slots[std::size_t(v)];
        if (s.kind != Kind::note || s.channel != channel) continue;
        if (at_once) free_voice(d, v);
        else if (d.channels[std::size_t(channel)].sustain) s.held = true;
        else release(d, v);
    }
}

void controller(UltraMid& d, int ch, int number, int value) {
    Channel& c = d.channels[std::size_t(ch)];
    switch (number) {
    case 0:
    case 32: break;  // banks: the instrument set has one
    case 6:
        // Registered parameter 0 is the pitch bend range. The new range is used from the next bend
        // or note; sounding voices aren't retuned here.
        if (c.rpn == 0) c.bend_range = value;
        break;
    case 38: break;
    case 7:
        c.volume = value;
        channel_levels_changed(d, ch);
        break;
    // Notes already sounding stay where they are; note_on reads the position for later ones.
    case 10: c.pan = value; break;
    case 11:
        c.expression = value;
        channel_levels_changed(d, ch);
        break;
    case 64:
        c.sustain = value >= 64;
        if (!c.sustain)
            for (int v = 0; v < voice_count; ++v) {
                const Slot& s = d.slots[std::size_t(v)];
                if (s.kind == Kind::note && s.channel == ch && s.held) release(d, v);
            }
        break;
    case 98:
    // Choosing a non-registered parameter deselects the registered one, so a following data entry
    // doesn't alter the bend range.
    case 99: c.rpn = 0x3FFF; break;
    // The parameter number has 14 bits, seven from each controller. From 3FFFh, controller 101
    // with 0 gives 007Fh and 100 with 0 then gives 0, the bend range.
    case 100: c.rpn = (c.rpn & 0x3F80) | value; break;
    case 101: c.rpn = (c.rpn & 0x7F) | value << 7; break;
    case 120: all_off(d, ch, true); break;
    case 121:
        // Returns these four to their defaults; the program, volume, pan and bend range stay as
        // they were.
        c.expression = 127;
        c.bend = 0;
        c.sustain = false;
        c.rpn = 0x3FFF;
        channel_pitch_changed(d, ch);
        channel_levels_changed(d, ch);
        break;
    case 123: all_off(d, ch, false); break;
    default: log_unsupported("UltraMID", "controller " + std::to_string(number)); break;
    }
}

void midi_message(UltraMid& d) {
    const int ch = d.status & 0x0F;
    switch (d.status & 0xF0) {
    case 0x80: note_off(d, ch, d.data[0]); break;
    case 0x90:
        // By MIDI's rule a note-on with velocity 0 is a note-off.
        if (d.data[1] == 0) note_off(d, ch, d.data[0]);
        else note_on(d, ch, d.data[0], d.data[1]);
        break;
    case 0xB0: controller(d, ch, d.data[0], d.data[1]); break;
    case 0xC0: d.channels[std::size_t(ch)].program = d.data[0]; break;
    case 0xE0:
        // The low seven bits come first: 00h 40h makes 8192, which is no bend.
        d.channels[std::size_t(ch)].bend = (d.data[0] | d.data[1] << 7) - 8192;
        channel_pitch_changed(d, ch);
        break;
    default: break;  // key and channel pressure change nothing here
    }
}

int data_bytes(std::uint8_t status) {
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: return 1;
    default: return 2;
    }
}

void midi_byte(UltraMid& d, std::uint8_t b) {
    if (b >= 0xF8) return;  // real-time bytes pass through anything
    if (d.in_sysex) {
        // F7h ends the exclusive message and is used up. Another status byte ends it too, but goes
        // on below as the start of a new message; data bytes are skipped.
        if (b == 0xF7 || (b & 0x80)) d.in_sysex = false;
        if (b == 0xF7 || !(b & 0x80)) return;
    }
    if (b & 0x80) {
        if (b == 0xF0) {
            d.in_sysex = true;
            d.status = 0;
            return;
        }
        if (b >= 0xF1) {  // system common: no running status after it
            d.status = 0;
            return;
        }
        d.status = b;
        d.have = 0;
        return;
    }
    // Data with no status to belong to is dropped, as after a system message.
    if (!d.status) return;
    d.data[d.have++] = b;
    if (d.have < data_bytes(d.status)) return;
    // The status stays, so further data bytes form another message: 90h 3Ch 64h 3Eh 64h starts two
    // notes.
    d.have = 0;
    midi_message(d);
}

// --- digital voices ---

std::uint32_t half_address(const Slot& s, int half) {
    // The offset is added in bytes before the conversion, because half_bytes counts bytes even for
    // a 16-bit voice.
    std::uint32_t byte = s.memory + std::uint32_t(half) * s.half_bytes;
    return s.bits16 ? sample_address(byte) : byte;
}

std::uint32_t units(const Slot& s, std::uint32_t bytes) { return s.bits16 ? bytes / 2 : bytes; }

// Copies a part from the megabyte into one half of the voice's card memory
// (two channels mixed into one); the card bytes it took.
std::uint32_t copy_part(const Slot& s, int half, std::uint32_t from, std::uint32_t count) {
    Gus& g = *gus();
    const std::uint32_t to = s.memory + std::uint32_t(half) * s.half_bytes;
    const std::uint32_t frame = (s.bits16 ? 2u : 1u) * (s.stereo ? 2u : 1u);
    // Stereo data may be twice a half's size, since mixing halves it: with halves of 4096 bytes,
    // 8192 bytes of 16-bit stereo make 2048 frames and fill 4096 card bytes.
    std::uint32_t frames = std::min(count, s.half_bytes * (s.stereo ? 2 : 1)) / frame;
    frames = std::min(frames, s.half_bytes / (s.bits16 ? 2u : 1u));
    for (std::uint32_t f = 0; f < frames; ++f) {
        std::uint32_t a = from + f * frame;
        // A part running past the end of memory counts as empty, and the voice gets no data for
        // that half.
        if (a + frame > ram_size) return 0;
        if (s.bits16) {
            int x = static_cast<std::int16_t>(mem_read16(a));
            if (s.stereo) x = (x + static_cast<std::int16_t>(mem_read16(a + 2))) / 2;
            g.dram[to + 2 * f] = static_cast<std::uint8_t>(x);
            g.dram[to + 2 * f + 1] = static_cast<std::uint8_t>(std::uint16_t(x) >> 8);
        } else {
            int x = static_cast<std::int8_t>(mem_read8(a));
            if (s.stereo) x = (x + static_cast<std::int8_t>(mem_read8(a + 1))) / 2;
            g.dram[to + f] = static_cast<std::uint8_t>(x);
        }
    }
    return frames * (s.bits16 ? 2 : 1);
}

void push16(Regs& r, std::uint16_t v) {
    r.sp = static_cast<std::uint16_t>(r.sp - 2);
    mem_write16(seg_off(r.ss, r.sp), v);
}

// Asks the program's callback for the voice's next part, into `half`.
void ask_for_part(UltraMid& d, int v, int half) {
    Slot& s = d.slots[std::size_t(v)];
    // Emptied before anything can return early, so that a refused or missing part leaves nothing
    // for set_boundary to continue into.
    s.bytes[half] = 0;
    if (s.ended) return;
    const std::uint32_t serial = s.serial;
    Regs r;
    r.ss = d.segment;
    r.sp = stack_top;
    // cdecl: the rate's, the count's and the buffer's far addresses, the
    // voice, the command (1: the next part).
    for (std::uint16_t cell : {answer_rate, answer_count, answer_buffer}) {
        // cdecl pushes the last argument first, so each far address goes segment before offset and
        // the command ends up nearest the return address.
        push16(r, d.segment);
        push16(r, cell);
    }
    push16(r, static_cast<std::uint16_t>(v));
    push16(r, 1);
    const std::uint32_t base = std::uint32_t(d.segment) * 16;
    // Cleared so that a callback which writes no answer is read as having no more data, not as
    // repeating its last one.
    mem_write32(base + answer_buffer, 0);
    mem_write32(base + answer_count, 0);
    mem_write16(base + answer_rate, s.rate);
    dpmi::far_call(s.callback_segment, s.callback_offset, r);
    // The callback may have stopped the voice meanwhile.
    Slot& now_s = d.slots[std::size_t(v)];
    if (now_s.kind != Kind::digital || now_s.serial != serial) return;
    const std::uint32_t count = mem_read32(base + answer_count);
    // A zero AX or an empty part marks the end. The data already in the other half still plays
    // out.
    if (r.a.x() == 0 || count == 0) {
        now_s.ended = true;
        return;
    }
    const std::uint32_t far = mem_read32(base + answer_buffer);
    const std::uint32_t from = seg_off(static_cast<std::uint16_t>(far >> 16), static_cast<std::uint16_t>(far));
    now_s.bytes[half] = copy_part(now_s, half, from, count);
    const std::uint16_t rate = mem_read16(base + answer_rate);
    // A rate of 0 leaves the current one in force.
    if (rate && rate != now_s.rate) {
        now_s.rate = rate;
        voice_reg(v, 0x01, frequency_for(rate));
    }
}

// Where the voice goes at the end of the half it plays: into the other
// half when that holds data, else it stops there; the card interrupts
// either way.
void set_boundary(UltraMid& d, int v) {
    Slot& s = d.slots[std::size_t(v)];
    const int other = 1 - s.playing;
    // This end lies just behind the last unit of data, so a part shorter than the half doesn't run
    // on into old bytes.
    set_address(v, 0x04, half_address(s, s.playing) + units(s, s.bytes[s.playing]));
    voice_reg(v, 0x0D, 0x03);  // no rollover from here on
    if (s.bytes[other] > 0) {
        // With looping on, the voice jumps to its start address on reaching the end, so pointing
        // the start at the other half makes the two follow each other.
        set_address(v, 0x02, half_address(s, other));
        voice_reg(v, 0x00, static_cast<std::uint8_t>((s.bits16 ? 0x04 : 0) | 0x08 | 0x20));
    } else {
        voice_reg(v, 0x00, static_cast<std::uint8_t>((s.bits16 ? 0x04 : 0) | 0x20));
    }
}

void digital_boundary(UltraMid& d, int v) {
    Slot& s = d.slots[std::size_t(v)];
    if (s.starting) {
        s.starting = false;
        ask_for_part(d, v, 1);
        // The callback can stop this voice through the driver's entry, in which case its registers
        // must be left alone.
        if (d.slots[std::size_t(v)].kind == Kind::digital) set_boundary(d, v);
        return;
    }
    const int left = s.playing;
    // The half just finished was the last if the other is empty, or if the card reports the voice
    // as stopped.
    if (s.bytes[1 - left] == 0 || (voice_read(v, 0x80) & 0x01)) {
        free_voice(d, v);  // played to its end
        return;
    }
    // The voice has already moved into the other half, so the one it left can be refilled: playing
    // goes 0, 1, 0 and the parts are loaded one half ahead.
    s.playing = 1 - left;
    ask_for_part(d, v, left);
    if (d.slots[std::size_t(v)].kind == Kind::digital) set_boundary(d, v);
}

// The card's interrupt: every voice that has one pending.
void card_interrupt(UltraMid& d) {
    Gus& g = *gus();
    for (int guard = 0; guard < 64; ++guard) {
        std::uint8_t source = static_cast<std::uint8_t>(g.read_register(0x8F));
        // Bits 7 and 6 are clear when a wave or a ramp interrupt is pending, so both set means
        // none is left. Each read takes one voice's entry from the card, and the guard bounds the
        // loop.
        if ((source & 0xC0) == 0xC0) break;
        const int v = source & 0x1F;
        Slot& s = d.slots[std::size_t(v)];
        if (!(source & 0x80)) {
            if (s.kind == Kind::digital) digital_boundary(d, v);
            else if (s.kind == Kind::note) free_voice(d, v);  // a one-shot played out
        }
        // The slot's kind is looked up again, because the wave interrupt handled above may have
        // freed it.
        if (!(source & 0x40) && d.slots[std::size_t(v)].kind == Kind::note) note_ramp_done(d, v);
    }
    Machine& m = machine();
    // An IRQ from the second controller needs an end of interrupt at both.
    if (g.cfg.irq >= 8) m.pic.write(0xA0, 0x20);
    m.pic.write(0x20, 0x20);
}

// --- the entry ---

std::uint32_t allocate(UltraMid& d, std::uint32_t bytes) {
    Gus& g = *gus();
    bytes = (bytes + 31) & ~31u;
    // A guard of 32 bytes behind each block; no block crosses a 256 KB
    // bank, where 16-bit voices cannot follow.
    std::uint32_t at = d.patches_end;
    for (const auto& [a, n] : d.allocations) {
        // The first gap that can hold the block and its guard within one bank is taken. A first
        // block of 100 bytes is rounded up to 128, so the next starts 160 bytes after it.
        if (at + bytes + 32 <= a && at / bank_bytes == (at + bytes - 1) / bank_bytes) break;
        at = std::max(at, a + n + 32);
        if (at / bank_bytes != (at + bytes - 1) / bank_bytes) at = (at / bank_bytes + 1) * bank_bytes;
    }
    if (at / bank_bytes != (at + bytes - 1) / bank_bytes) at = (at / bank_bytes + 1) * bank_bytes;
    // Zero can mean failure because patches_end is at least 32, so no block starts there.
    if (bytes == 0 || at + bytes + 32 > g.dram.size()) return 0;
    d.allocations[at] = bytes;
    return at;
}

void play(UltraMid& d, Regs& r) {
    const std::uint32_t block = seg_off(r.es, r.di());
    const std::uint32_t buffer = mem_read32(block + 0x00);
    const std::uint32_t count = mem_read32(block + 0x08);
    const std::uint32_t handle = mem_read32(block + 0x0C);
    const std::uint8_t pan = mem_read8(block + 0x10);
    const std::uint16_t volume = mem_read16(block + 0x11);
    const std::uint16_t rate = mem_read16(block + 0x13);
    const std::uint8_t flags = mem_read8(block + 0x17);
    const std::uint32_t callback = mem_read32(block + 0x18);
    // The failure answer stands until a voice has been started; then AX becomes the voice number.
    r.a.x(0xFFFF);
    auto it = d.allocations.find(handle);
    // The handle must be the exact start of a block from allocate, not an address inside one.
    if (it == d.allocations.end() || it->second < 8) return;
    int v = -1;
    for (int i = 0; i < voice_count && v < 0; ++i)
        if (d.slots[std::size_t(i)].kind == Kind::free) v = i;
    if (v < 0) v = take_voice(d, true);
    if (v < 0) return;
    Slot& s = d.slots[std::size_t(v)];
    s = Slot{};
    s.kind = Kind::digital;
    s.serial = ++d.serials;
    s.memory = handle;
    s.bits16 = !(flags & 0x01);
    s.stereo = (flags & 0x08) != 0;
    // Rounded down to a multiple of four, so both halves begin on a whole 16-bit sample.
    s.half_bytes = (it->second / 2) & ~3u;
    s.callback_segment = static_cast<std::uint16_t>(callback >> 16);
    s.callback_offset = static_cast<std::uint16_t>(callback);
    s.rate = rate ? rate : 22050;
    // Copied before the voice starts, so there is sound to play while the second part is still to
    // come.
    s.bytes[0] = copy_part(s, 0, seg_off(static_cast<std::uint16_t>(buffer >> 16), static_cast<std::uint16_t>(buffer)), count);
    silence(v);
    voice_reg(v, 0x01, frequency_for(s.rate));
    voice_reg(v, 0x0C, pan & 0x0F);
    voice_reg(v, 0x09, static_cast<std::uint16_t>((volume & 0xFFF) << 4));
    // The voice starts on its first part; it passes a boundary just behind
    // its start at once (rollover: it plays on), and that interrupt asks for
    // the second part, after this call has returned.
    const std::uint32_t first = half_address(s, 0);
    set_address(v, 0x0A, first);
    set_address(v, 0x02, first);
    set_address(v, 0x04, first + 1);
    voice_reg(v, 0x0D, 0x07);
    voice_reg(v, 0x00, static_cast<std::uint8_t>((s.bits16 ? 0x04 : 0) | 0x20));
    r.a.x(static_cast<std::uint16_t>(v));
}

void entry(Regs& r) {
    UltraMid* d = driver();
    if (!d || !d->resident) return;
    switch (r.a.x()) {
    case 0x00: play(*d, r); break;
    case 0x03: {
        // CX carries four times the voice number here: 12 means voice 3. The voice is only marked
        // as ended, so what is loaded still plays; function 07h takes the plain number and cuts it
        // off at once.
        int v = r.c.x() / 4;
        if (v < voice_count && d->slots[std::size_t(v)].kind == Kind::digital) d->slots[std::size_t(v)].ended = true;
        r.a.x(0);
        break;
    }
    case 0x07: {
        int v = r.c.x();
        if (v < voice_count && d->slots[std::size_t(v)].kind == Kind::digital) free_voice(*d, v);
        r.a.x(0);
        break;
    }
    case 0x10:
        midi_byte(*d, r.c.l());
        r.a.x(0);
        break;
    case 0x13: {
        // The size comes in BX:DX and the card address goes back in DX:AX, zero if nothing fits.
        std::uint32_t at = allocate(*d, std::uint32_t(r.b.x()) << 16 | r.d.x());
        r.a.x(static_cast<std::uint16_t>(at));
        r.d.x(static_cast<std::uint16_t>(at >> 16));
        break;
    }
    case 0x14: {
        std::uint32_t handle = std::uint32_t(r.b.x()) << 16 | r.d.x();
        // Voices playing from the block are stopped before it is given up, or they would go on
        // reading memory that may be handed out again.
        for (int v = 0; v < voice_count; ++v)
            if (d->slots[std::size_t(v)].kind == Kind::digital && d->slots[std::size_t(v)].memory == handle) free_voice(*d, v);
        d->allocations.erase(handle);
        r.a.x(0);
        break;
    }
    case 0x1A:
        d->client = true;
        r.a.x(0);
        break;
    case 0x1B:
        // Only digital voices are stopped. MIDI notes sound on, and allocated blocks stay
        // allocated.
        for (int v = 0; v < voice_count; ++v)
            if (d->slots[std::size_t(v)].kind == Kind::digital) free_voice(*d, v);
        d->client = false;
        r.a.x(0);
        break;
    default:
        log_unsupported("UltraMID", "function " + hex_code(r.a.x()));
        r.a.x(0xFFFF);
        break;
    }
}

bool vector_free(std::uint8_t n) {
    std::uint32_t v = mem_read32(std::uint32_t(n) * 4);
    // F000:FF53 is the conventional address of the BIOS's bare interrupt return, so a vector
    // pointing there has no handler of its own.
    return v == 0 || v == 0xF000FF53u;
}

// The port of the card ULTRASND names ("240,1,1,11,5"), or -1.
long ultrasnd_port(const std::vector<std::string>& environment) {
    for (const std::string& e : environment) {
        if (e.size() < 9 || !dos::same_letters(std::string_view(e).substr(0, 9), "ULTRASND=")) continue;
        char* end = nullptr;
        // The port is read as hexadecimal and ends at the comma, so "240,1" gives 240h. The first
        // ULTRASND entry decides, and one without a number gives -1.
        long port = std::strtol(e.c_str() + 9, &end, 16);
        return end && end != e.c_str() + 9 ? port : -1;
    }
    return -1;
}

int run_ultramid(const shell::Invocation& inv) {
    std::string tail = inv.tail;
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The switch is found anywhere in the tail and in either case. It is handled before the card
    // is checked, so unloading doesn't depend on ULTRASND.
    if (tail.find("-f") != std::string::npos) return ultramid_unload() ? 0 : 1;
    Gus* g = gus();
    if (!g || ultrasnd_port(inv.environment) != g->cfg.port) return 1;
    if (ultramid_resident()) return 0;
    return ultramid_load() ? 0 : 1;
}

}  // namespace

bool ultramid_resident() {
    UltraMid* d = driver();
    return d && d->resident;
}

bool ultramid_load() {
    UltraMid* d = driver();
    Gus* g = gus();
    if (!d || !g || d->resident) return false;
    std::uint8_t vec = 0;
    for (std::uint8_t n = first_vector; n <= last_vector && !vec; ++n)
        if (vector_free(n)) vec = n;
    if (!vec) return false;
    std::uint16_t seg = 0, largest = 0;
    // A nonzero result is DOS's error. Each step that can fail comes before the first change to
    // memory, the vector or the card, so a failed load leaves nothing to undo.
    if (dos::mem_alloc(block_paragraphs, seg, largest)) return false;
    Machine& m = machine();
    const std::uint32_t base = std::uint32_t(seg) * 16;
    mem_fill(base, 0, std::uint32_t(block_paragraphs) * 16);
    mem_write(base + signature_offset, "ULTRAMID", 8);
    d->segment = seg;
    d->vector = vec;
    // Saved before the two writes below replace it, for ultramid_unload to put back.
    d->saved_vector = mem_read32(std::uint32_t(vec) * 4);
    mem_write16(std::uint32_t(vec) * 4, entry_offset);
    mem_write16(std::uint32_t(vec) * 4 + 2, seg);
    dpmi::real_mode_entry(seg, entry_offset, entry);

    // The card: out of reset, 32 voices, its output on, every voice quiet.
    Gus& card = *g;
    card.write_register(0x4C, 0x00);
    // Besides ending the reset, this turns on the card's interrupts, without which no envelope or
    // digital stream would move on.
    card.write_register(0x4C, 0x07);
    card.write_register(0x0E, 0xC0 | (voice_count - 1));
    card.write(card.cfg.port, 0x09);
    for (int v = 0; v < voice_count; ++v) {
        silence(v);
        voice_reg(v, 0x0C, 7);
    }
    load_patches(*d);
    d->allocations.clear();
    d->slots = {};
    d->channels = {};
    d->status = 0;
    d->have = 0;
    d->in_sysex = false;

    // IRQs 0-7 start at vector 08h and 8-15 at 70h: IRQ 5 is vector 0Dh and IRQ 11 is 73h.
    const int vector_n = card.cfg.irq < 8 ? card.cfg.irq + 8 : card.cfg.irq + 0x68;
    d->saved_irq_handler = m.vectors[std::size_t(vector_n)];
    m.vectors[std::size_t(vector_n)] = [](Regs&) {
        if (UltraMid* u = driver(); u && u->resident) card_interrupt(*u);
    };
    if (card.cfg.irq >= 8) {
        m.pic.slave.imr = static_cast<std::uint8_t>(m.pic.slave.imr & ~(1 << (card.cfg.irq - 8)));
        m.pic.master.imr = static_cast<std::uint8_t>(m.pic.master.imr & ~0x04);
    } else {
        m.pic.master.imr = static_cast<std::uint8_t>(m.pic.master.imr & ~(1 << card.cfg.irq));
    }
    // Set last: entry and the interrupt handler ignore calls until the patches, slots and channels
    // are ready.
    d->resident = true;
    return true;
}

bool ultramid_unload() {
    UltraMid* d = driver();
    if (!d || !d->resident) return false;
    Machine& m = machine();
    // The voices stop first, before the handler that serves their interrupts is replaced.
    for (int v = 0; v < voice_count; ++v) silence(v);
    dpmi::real_mode_entry(d->segment, entry_offset, nullptr);
    mem_write32(std::uint32_t(d->vector) * 4, d->saved_vector);
    const int irq = gus()->cfg.irq;
    const int vector_n = irq < 8 ? irq + 8 : irq + 0x68;
    m.vectors[std::size_t(vector_n)] = d->saved_irq_handler;
    dos::mem_free(d->segment);
    // The segment is cleared only after the entry and the DOS block, which are both found by it,
    // have been released.
    d->resident = false;
    d->segment = 0;
    return true;
}

void install_ultramid(Machine& m) {
    add_device<UltraMid>();
    shell::register_runner(
        "ultramid",
        [](const shell::Program& p) {
            // The size is checked first because std::equal reads as many bytes of the head as the
            // marker has.
            return p.head.size() >= ultramid_marker.size() &&
                   std::equal(ultramid_marker.begin(), ultramid_marker.end(), p.head.begin());
        },
        run_ultramid);
    // With this profile setting the driver is resident from the start, without the program being
    // run.
    if (m.profile.get_bool("gus.ultramid", false) && gus()) ultramid_load();
}

}  // namespace pc
