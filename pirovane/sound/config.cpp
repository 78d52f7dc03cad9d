/*
 * Reads the sound configuration file, turns it into driver settings and starts the drivers; it can
 * also write a changed tune back to the file. Reading goes in two stages: line_store puts raw text
 * into snd.slots, and interpret_slots turns the slots into numbers in snd.settings once the
 * defaults are in place. Only then can music_card_set and digital_card_set choose the hardware
 * flags, since they depend on the ports, channels and card type found before. The tune rewrite
 * uses the same line reader but copies the other lines through unchanged.
 */
#include "pirovane/sound/config.h"

#include <cstdio>
#include <cstring>

#include "pc/program.h"
#include "pirovane/pending.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/sound/library.h"
#include "pirovane/world/file_replace.h"

namespace pirovane {

namespace {

// fgets' limit: 78 characters and the terminator, so a longer line reads
// as two.
constexpr int line_limit = 79;
// One byte is held back, so the rewritten file can have at most 4095 bytes before the line ends
// are widened again.
constexpr std::size_t tune_buffer_size = 4096;

// Where a key's value goes. An entry uses one of three targets, and line_store tries them in the
// order flag, text, slot.
struct KeyEntry {
    const char* key;
    int slot;              // a value slot, or -1
    char* (*text)();       // a text field instead of a slot
    std::size_t text_size;
    std::uint8_t SoundSettings::*flag;  // a key whose presence is enough
};

char* ultradir_field() { return snd.settings.ultradir_text; }
char* ultrasnd_field() { return snd.settings.ultrasnd_text; }
char* ultramid_field() { return snd.settings.ultramid_text; }

// Keys are matched against lower-cased text, so they must be written in lower case here and fit
// line_key's 23 characters. "wss_io" and "io" share a slot, so whichever comes later in the file
// wins.
const KeyEntry key_table[] = {
    {"wave", slot_wave, nullptr, 0, nullptr},
    {"midi", slot_midi, nullptr, 0, nullptr},
    {"blaster", slot_blaster, nullptr, 0, nullptr},
    {"ultradir", -1, ultradir_field, sizeof(SoundSettings::ultradir_text), nullptr},
    {"ultrasnd", -1, ultrasnd_field, sizeof(SoundSettings::ultrasnd_text), nullptr},
    {"ultramid", -1, ultramid_field, sizeof(SoundSettings::ultramid_text), nullptr},
    {"mpuio", slot_mpuio, nullptr, 0, nullptr},
    {"mpuirq", slot_mpuirq, nullptr, 0, nullptr},
    {"mpusynth", slot_mpusynth, nullptr, 0, nullptr},
    {"wss_io", slot_wss_io, nullptr, 0, nullptr},
    {"io", slot_wss_io, nullptr, 0, nullptr},
    {"irq", slot_irq, nullptr, 0, nullptr},
    {"dma", slot_dma, nullptr, 0, nullptr},
    {"dma1", slot_dma1, nullptr, 0, nullptr},
    {"mpuinio", slot_mpuinio, nullptr, 0, nullptr},
    {"mpuinirq", slot_mpuinirq, nullptr, 0, nullptr},
    {"awe", slot_awe, nullptr, 0, nullptr},
    {"sbemul", slot_sbemul, nullptr, 0, nullptr},
    {"oldirqs", slot_oldirqs, nullptr, 0, nullptr},
    {"tune", slot_tune, nullptr, 0, nullptr},
    {"fmspeed", slot_fmspeed, nullptr, 0, nullptr},
    {"ram", slot_ram, nullptr, 0, nullptr},
    {"16bit", -1, nullptr, 0, &SoundSettings::want_16bit},
    {"noauto", -1, nullptr, 0, &SoundSettings::no_auto_init},
    {"bitmode", slot_bitmode, nullptr, 0, nullptr},
    {"extrawaitstates", slot_extrawaitstates, nullptr, 0, nullptr},
    {"novds", -1, nullptr, 0, &SoundSettings::no_vds},
};

int lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
bool blank(char c) { return c == ' ' || c == '\t'; }

// The key of a line: the text before the first '=', blanks and line ends
// dropped, lower-cased and cut to what a key can be; where the value
// starts (null when the line has no '=').
const char* line_key(const char* line, char* key, std::size_t size) {
    // "Wave = Blaster" gives the key "wave" and a value that starts at the blank before "Blaster".
    // A bare "16bit" gives its key and a null value, which is enough for a flag.
    std::size_t n = 0;
    const char* p = line;
    for (; *p && *p != '='; ++p) {
        if (blank(*p) || *p == '\r' || *p == '\n') continue;
        // Characters beyond the buffer are dropped, but the scan goes on so that the '=' is still
        // found.
        if (n + 1 < size) key[n++] = char(lower(static_cast<unsigned char>(*p)));
    }
    key[n] = '\0';
    return *p == '=' ? p + 1 : nullptr;
}

// The value after '=': line ends dropped, letters lower-cased, cut to the
// field (its last byte the terminator).
void value_copy(const char* value, char* out, std::size_t size) {
    // A null value leaves the field empty, as if the key had not been given. Blanks are kept, so
    // the readers of the slots have to skip them.
    std::size_t n = 0;
    for (const char* p = value; p && *p; ++p) {
        if (*p == '\r' || *p == '\n') continue;
        if (n + 1 < size) out[n++] = char(lower(static_cast<unsigned char>(*p)));
    }
    out[n] = '\0';
}

// Ctrl-Z is the DOS end-of-text mark. A blank line still holds its newline and so does not end the
// file.
bool file_end_line(const char* line) { return line[0] == '\0' || line[0] == '\x1A'; }

// Digits of a base from p on, the field cleared first: no digits give 0.
std::uint32_t number(const char*& p, int base) {
    // Leaves p on the first character that is no digit of the base, which lets blaster_walk carry
    // on from there. A value too big for 32 bits wraps.
    std::uint32_t v = 0;
    for (;; ++p) {
        int d = snd_hex_digit(static_cast<unsigned char>(*p));
        if (d < 0 || d >= base) break;
        v = v * std::uint32_t(base) + std::uint32_t(d);
    }
    return v;
}

std::uint32_t slot_number(int slot, int base, bool skip_blanks) {
    const char* p = snd.slots[slot];
    if (skip_blanks)
        while (blank(*p)) ++p;
    return number(p, base);
}

// An empty slot means that the key was absent or had no value, and its setting then keeps the
// default.
bool given(int slot) { return snd.slots[slot][0] != '\0'; }

// Walks a BLASTER string, a letter followed by its number: "a220 i5 d1 h5 t6" sets port 0x220, IRQ
// 5, DMA 1, 16-bit DMA 5 and type 6. A hexadecimal field runs on through the letters A to F, so a
// blank has to end it before a D or E field.
void blaster_walk(const char* text) {
    SoundSettings& s = snd.settings;
    // Zero marks that no H has been seen; the last line then falls back on the 8-bit channel.
    s.snd_dma16 = 0;
    bool e_seen = false;
    for (const char* p = text; *p;) {
        int c = *p++;
        if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
        switch (c) {
        // The A port serves as the AWE port too unless E names one. The flag makes E win when it
        // comes first; when it comes later it simply overwrites.
        case 'A': s.sb_port = std::uint16_t(number(p, 16)); if (!e_seen) s.awe_port = s.sb_port; break;
        case 'E': s.awe_port = std::uint16_t(number(p, 16)); e_seen = true; break;
        case 'D': s.snd_dma = std::uint8_t(number(p, 10)); break;
        case 'I': s.snd_irq = std::uint8_t(number(p, 10)); break;
        case 'T': s.sb_type = std::uint8_t(number(p, 10)); break;
        case 'P': s.mpu_port = std::uint16_t(number(p, 16)); break;
        case 'H': s.snd_dma16 = std::uint8_t(number(p, 16)); break;
        default: break;
        }
    }
    if (s.snd_dma16 == 0) s.snd_dma16 = s.snd_dma;
}

// Numbers are read after the defaults are in place and only for slots that hold something. The
// settings are narrower than the parsed 32 bits, so larger numbers lose their high bits.
void interpret_slots() {
    SoundSettings& s = snd.settings;
    if (given(slot_ram)) s.monterey_ram = slot_number(slot_ram, 16, false);
    if (given(slot_fmspeed)) s.fm_speed = slot_number(slot_fmspeed, 10, true);
    if (given(slot_tune)) {
        const char* p = snd.slots[slot_tune];
        while (blank(*p)) ++p;
        // number() knows digits only, so the sign is taken off first: "-12" is read as 12 and then
        // negated.
        bool negative = *p == '-';
        if (negative) ++p;
        std::uint32_t v = number(p, 10);
        s.snd_tune = std::int16_t(negative ? -std::int32_t(v) : std::int32_t(v));
    }
    if (given(slot_awe)) {
        s.awe_music = std::uint8_t(slot_number(slot_awe, 10, true));
        // Tells "awe=0" apart from a file with no awe line.
        s.awe_given = 1;
    }
    if (given(slot_sbemul)) s.sbemul = std::uint8_t(slot_number(slot_sbemul, 10, true));
    if (given(slot_mpusynth)) s.mpu_synth = std::uint8_t(slot_number(slot_mpusynth, 10, true));
    if (given(slot_oldirqs)) s.oldirqs = slot_number(slot_oldirqs, 10, true);
    // The BLASTER string comes before the single keys so that they override it: with "i5" in the
    // string and "irq=7" on a line of its own, the IRQ is 7.
    if (given(slot_blaster)) blaster_walk(snd.slots[slot_blaster]);
    if (given(slot_mpuio)) s.mpu_port = std::uint16_t(slot_number(slot_mpuio, 16, true));
    if (given(slot_mpuinirq)) s.mpu_in_irq = std::uint8_t(slot_number(slot_mpuinirq, 10, true));
    if (given(slot_wss_io)) s.wss_port = std::uint16_t(slot_number(slot_wss_io, 16, true));
    if (given(slot_irq)) s.snd_irq = std::uint8_t(slot_number(slot_irq, 10, true));
    if (given(slot_dma)) s.snd_dma = std::uint8_t(slot_number(slot_dma, 10, true));
    if (given(slot_dma1)) s.snd_dma16 = std::uint8_t(slot_number(slot_dma1, 10, true));
    if (given(slot_bitmode)) s.bit_mode = std::uint8_t(slot_number(slot_bitmode, 10, true));
    if (given(slot_extrawaitstates)) s.extra_wait_states = std::uint8_t(slot_number(slot_extrawaitstates, 10, true));
}

// Blanks around the name ("wave = blaster") are not part of it.
int card_index(const char* name) {
    while (blank(*name)) ++name;
    // Trailing blanks are left out by length, as the slot's text is not changed. Lengths must
    // agree as well as letters, so the beginning of a card's name is no match.
    std::size_t n = std::strlen(name);
    while (n > 0 && blank(name[n - 1])) --n;
    for (int i = 0; i < int(std::size(sound_card_names)); ++i)
        if (std::strlen(sound_card_names[i]) == n && std::strncmp(name, sound_card_names[i], n) == 0) return i;
    return -1;
}

// Needs sb_port and sb_type, so interpret_slots must have run. A name with no branch here sets
// music_none.
void music_card_set(const char* name) {
    SoundSettings& s = snd.settings;
    if (!std::strcmp(name, "blaster")) {
        s.music_fm = 1;
        // Below type 4 the FM chip is addressed 8 above the base, 0x228 for a card at 0x220; from
        // type 4 on the base itself is used.
        s.opl_port = std::uint16_t(s.sb_port + 8);
        if (s.sb_type >= 4) {
            s.music_opl3 = 1;
            s.opl_port = s.sb_port;
        }
    } else if (!std::strcmp(name, "pas16") || !std::strcmp(name, "wss") || !std::strcmp(name, "isp16")) {
        s.music_fm = 1;
        s.music_opl3 = 1;
        // The standard AdLib port, whatever port the card itself has.
        s.opl_port = 0x388;
    } else if (!std::strcmp(name, "mpu401") || !std::strcmp(name, "soundman") || !std::strcmp(name, "soundscape") ||
               !std::strcmp(name, "rap10")) {
        s.music_mpu401 = 1;
    } else if (!std::strcmp(name, "audiotrix")) {
        s.music_mpu401 = 1;
        s.music_soft_expression = 1;
    } else if (!std::strcmp(name, "gravis")) {
        s.use_gravis = 1;
    } else if (!std::strcmp(name, "monterey")) {
        s.use_monterey = 1;
        s.music_soft_expression = 1;
    } else {
        s.music_none = 1;
    }
}

// Needs the DMA channels, ports and type already read. Sixteen-bit output is taken only when the
// file asks for it, and auto-init DMA unless the file forbids it.
void digital_card_set(const char* name) {
    SoundSettings& s = snd.settings;
    auto sixteen = [&] { if (s.want_16bit) s.digital_16bit = 1; };
    auto autoinit = [&] { if (!s.no_auto_init) s.dma_auto_init = 1; };
    // Used by two branches: with sbemul set the card is driven as a Sound Blaster clone, otherwise
    // it falls through to the wss branch. The clone test has to come first.
    const bool isp16 = !std::strcmp(name, "isp16");
    if (!std::strcmp(name, "blaster")) {
        s.digital_card = 1;
        // Type 6 and up gives 2, types 2, 4 and 5 give 1, and the rest 0.
        s.digital_channels = s.sb_type >= 6 ? 2 : (s.sb_type == 2 || s.sb_type == 4 || s.sb_type == 5) ? 1 : 0;
        if (s.want_16bit && s.sb_type >= 6) {
            s.digital_16bit = 1;
            // Sixteen-bit transfers use the high DMA channel, so it takes the place of the 8-bit
            // one. This must happen before snd_dma16 is zeroed below.
            s.snd_dma = s.snd_dma16;
        }
        if (s.sb_type >= 2) autoinit();
        s.snd_dma16 = 0;
        if (s.sb_type >= 6 || s.sb_type == 4)
            for (auto& l : s.mixer_levels) l = 110;
    } else if (isp16 && s.sbemul) {
        s.sb_clone = 2;
        s.digital_card = 1;
        s.digital_channels = 1;
        autoinit();
        s.snd_dma16 = 0;
    } else if (!std::strcmp(name, "pas16")) {
        s.digital_card = 1;
        s.digital_channels = 1;
        s.digital_pas16 = 1;
        sixteen();
        autoinit();
        for (auto& l : s.mixer_levels) l = 88;
    } else if (!std::strcmp(name, "gravis")) {
        s.use_gravis = 1;
        s.mixer_levels[1] = 105;
        sixteen();
    } else if (!std::strcmp(name, "wss") || !std::strcmp(name, "audiotrix") || isp16) {
        s.digital_card = 1;
        s.digital_channels = 1;
        s.digital_wss = 1;
        // The probe gets the port from the settings, so the wss_io value must already have been
        // read.
        wss_codec_probe(s.wss_port);
        sixteen();
        autoinit();
    } else if (!std::strcmp(name, "soundman")) {
        s.digital_card = 1;
        s.digital_channels = 1;
        s.digital_soundman = 1;
        s.sb_clone = 1;
        if (s.want_16bit) {
            s.digital_16bit = 1;
            s.snd_dma = s.snd_dma16;
        }
        autoinit();
        s.snd_dma16 = 0;
    } else if (!std::strcmp(name, "soundscape")) {
        s.digital_card = 1;
        s.digital_channels = 1;
        s.digital_wss = 1;
        s.digital_soundscape = 1;
        sixteen();
        autoinit();
    } else if (!std::strcmp(name, "rap10")) {
        s.digital_rap10 = 1;
        s.digital_channels = 1;
        sixteen();
    } else if (!std::strcmp(name, "monterey")) {
        s.use_monterey = 1;
        s.digital_channels = 1;
        sixteen();
        s.mixer_levels[1] = 40;
    } else {
        s.digital_none = 1;
    }
}

// Files one line under its key; an unknown key is ignored. A repeated key overwrites the earlier
// value.
void line_store(const char* line) {
    char key[24];
    const char* value = line_key(line, key, sizeof key);
    for (const KeyEntry& k : key_table) {
        if (std::strcmp(k.key, key) != 0) continue;
        // Presence alone counts: "16bit=0" sets the flag just as "16bit" does.
        if (k.flag) snd.settings.*k.flag = 1;
        else if (k.text) value_copy(value, k.text(), k.text_size);
        else value_copy(value, snd.slots[k.slot], config_slot_size);
        return;
    }
}

}  // namespace

// The -1 for other characters is what ends a number in number().
int snd_hex_digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Gives 1 when the drivers start, and 0 when the file can't be opened, either card name is unknown
// or missing, or the drivers fail.
int snd_config_read(const char* config_path, const char* dummy_program_path) {
    SoundSettings& s = snd.settings;
    const std::uint16_t version = snd_dos_version();
    const std::uint8_t major = std::uint8_t(version);
    // The low byte is the major version. A DOS session under OS/2 reports a multiple of ten, such
    // as 20, and a plain 0 is excluded.
    s.under_os2 = major != 0 && major % 10 == 0;
    // Clears what an earlier read left, so that a key removed from the file does not keep its old
    // value.
    std::memset(snd.slots, 0, sizeof snd.slots);
    s.ultradir_text[0] = s.ultrasnd_text[0] = s.ultramid_text[0] = '\0';

    File* f = pc::crt::fopen(config_path, "r");
    if (!f) return 0;
    // line_store can only switch these on, so they have to start from zero.
    s.want_16bit = s.no_auto_init = s.no_vds = 0;
    char line[line_limit];
    while (pc::crt::fgets(line, line_limit, f) && !file_end_line(line)) line_store(line);
    pc::crt::fclose(f);

    // The defaults under what the file said; the flags and texts the lines
    // set directly stay.
    SoundSettings fresh;
    std::memcpy(fresh.ultradir_text, s.ultradir_text, sizeof fresh.ultradir_text);
    std::memcpy(fresh.ultrasnd_text, s.ultrasnd_text, sizeof fresh.ultrasnd_text);
    std::memcpy(fresh.ultramid_text, s.ultramid_text, sizeof fresh.ultramid_text);
    fresh.want_16bit = s.want_16bit;
    fresh.no_auto_init = s.no_auto_init;
    fresh.no_vds = s.no_vds;
    fresh.under_os2 = s.under_os2;
    // Replaces the settings as a whole; interpret_slots has to follow, or the defaults would wipe
    // out the numbers it read.
    s = fresh;
    interpret_slots();

    const int midi = card_index(snd.slots[slot_midi]);
    const int wave = card_index(snd.slots[slot_wave]);
    if (midi < 0 || wave < 0) return 0;
    // The table's spelling is passed on and not the slot's text, which may still have blanks
    // around it and would fail the exact comparisons.
    music_card_set(sound_card_names[midi]);
    digital_card_set(sound_card_names[wave]);

    char directory[path_buffer_size] = {};
    const char* cut = std::strrchr(dummy_program_path, '\\');
    // Keeps the backslash, so "C:\GAME\X.EXE" gives "C:\GAME\". A path with no backslash, or one
    // too long for the buffer, gives an empty directory.
    std::size_t n = cut ? std::size_t(cut - dummy_program_path + 1) : 0;
    if (n >= sizeof directory) n = 0;
    std::memcpy(directory, dummy_program_path, n);
    // Only the low byte of the result says whether the drivers started.
    return (snd_drivers_start(directory) & 0xFF) != 0 ? 1 : 0;
}

namespace {

// The rewrite's lines, read in text mode, go back to the disk as text: each
// line ends in CR LF again.
struct TextLines {
    // Borrowed from the rewrite's buffer, which has no terminator; the size alone marks the end.
    const char* text;
    std::size_t size;
};

// Gives 0 when all was written and 1 at the first short write. "a\nb" goes out as "a\r\nb": a last
// line without a newline gets none.
int write_text_lines(File* f, const void* context) {
    const TextLines& t = *static_cast<const TextLines*>(context);
    std::size_t start = 0;
    for (std::size_t i = 0; i < t.size; ++i) {
        if (t.text[i] != '\n') continue;
        if (pc::crt::fwrite(t.text + start, 1, i - start, f) != i - start) return 1;
        if (pc::crt::fwrite("\r\n", 1, 2, f) != 2) return 1;
        start = i + 1;
    }
    return pc::crt::fwrite(t.text + start, 1, t.size - start, f) == t.size - start ? 0 : 1;
}

}  // namespace

// Gives 1 only when the file was replaced. The other lines keep their order, and the tune stays
// where its first line stood.
int snd_config_tune_write(const char* config_path) {
    File* f = pc::crt::fopen(config_path, "r");
    if (!f) return 0;
    char* buffer = static_cast<char*>(mem_new(tune_buffer_size));
    if (!buffer) {
        pc::crt::fclose(f);
        return 0;
    }
    std::size_t used = 0;
    bool fits = true;
    bool tune_written = false;
    auto append = [&](const char* text) {
        std::size_t n = std::strlen(text);
        // Text that doesn't fit is not added at all, and the cleared flag stops the reading loop.
        if (used + n > tune_buffer_size - 1) {
            fits = false;
            return;
        }
        std::memcpy(buffer + used, text, n);
        used += n;
    };
    char tune_line[24];
    std::snprintf(tune_line, sizeof tune_line, "tune=%d\n", snd.settings.snd_tune);
    char line[line_limit];
    // A line longer than the buffer arrives in pieces, which are appended one after another and so
    // join up again.
    while (fits && pc::crt::fgets(line, line_limit, f) && !file_end_line(line)) {
        char key[24];
        line_key(line, key, sizeof key);
        if (std::strcmp(key, "tune") != 0) {
            append(line);
        } else if (!tune_written) {
            // The first tune line is replaced and later ones are dropped. A tune of 0 is stored by
            // writing no line.
            tune_written = true;
            if (snd.settings.snd_tune != 0) append(tune_line);
        }
    }
    pc::crt::fclose(f);
    if (!tune_written && snd.settings.snd_tune != 0) append(tune_line);
    // A file longer than the rewrite holds stays as it was rather than
    // losing its end.
    const TextLines lines{buffer, used};
    // The test of fits comes first, so the replacement is not even tried with cut text. The buffer
    // is freed only afterwards, because lines points into it.
    const bool ok = fits && file_replace_by(config_path, write_text_lines, &lines) == Replaced::done;
    mem_delete(buffer);
    return ok ? 1 : 0;
}

}  // namespace pirovane
