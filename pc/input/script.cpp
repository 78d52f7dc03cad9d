/*
 * Turns a script's text into key, mouse, snapshot and quit actions on the machine clock. One pass
 * over the lines moves a time cursor that starts at the machine's present time: each command
 * queues its actions at the cursor or a little after it, and some then push it on. The queue goes
 * to the clock only after the last line has parsed, so an error anywhere leaves the machine as it
 * was. The actions run later, as machine time reaches them, and call the keyboard and mouse
 * devices directly.
 */
#include "pc/input/script.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <functional>
#include <sstream>
#include <vector>

#include "pc/input/bios_keyboard.h"
#include "pc/input/keyboard.h"
#include "pc/input/mouse.h"
#include "pc/machine.h"
#include "pc/spare_memory.h"
#include "pc/video/screen.h"

namespace pc {

namespace {

// How long the script's own presses last (documented in docs/input-script.md).
constexpr Time key_hold = 100 * ns_per_ms;
// Longer than key_hold, so a key is up for 100 ms before the next line's action: "key a" twice
// gives down at 0, up at 100, down at 200.
constexpr Time key_step = 200 * ns_per_ms;
constexpr Time type_hold = 50 * ns_per_ms;
// Must stay above 2 * shift_lead + type_hold (70 ms), or the next character would go down while
// the last one's Shift is still held.
constexpr Time type_step = 100 * ns_per_ms;
constexpr Time shift_lead = 10 * ns_per_ms;

// The ranges of the numbers a script gives (documented in docs/input-script.md).
constexpr long max_wait_ms = 86'400'000;  // a day
// Exactly 366 full-day waits fit; a 367th is refused.
constexpr Time max_script_time = 366 * 24 * 3600 * ns_per_s;
constexpr long max_pixel = 4095;

// The same code can stand for two keys that only the E0h prefix tells apart: 0x48 is "up" when
// extended and "kp8" when not.
struct KeyName {
    const char* name;
    std::uint8_t code;
    bool extended;
};

// Names match exactly, in lower case. Letters and digits are missing here because key_from_name
// works them out first.
constexpr KeyName key_names[] = {
    {"esc", 0x01, false},       {"backspace", 0x0E, false}, {"tab", 0x0F, false},
    {"enter", 0x1C, false},     {"ctrl", 0x1D, false},      {"lshift", 0x2A, false},
    {"rshift", 0x36, false},    {"alt", 0x38, false},       {"space", 0x39, false},
    {"capslock", 0x3A, false},  {"numlock", 0x45, false},   {"scrolllock", 0x46, false},
    {"f1", 0x3B, false},        {"f2", 0x3C, false},        {"f3", 0x3D, false},
    {"f4", 0x3E, false},        {"f5", 0x3F, false},        {"f6", 0x40, false},
    {"f7", 0x41, false},        {"f8", 0x42, false},        {"f9", 0x43, false},
    {"f10", 0x44, false},       {"f11", 0x57, false},       {"f12", 0x58, false},
    {"home", 0x47, true},       {"up", 0x48, true},         {"pgup", 0x49, true},
    {"left", 0x4B, true},       {"right", 0x4D, true},      {"end", 0x4F, true},
    {"down", 0x50, true},       {"pgdn", 0x51, true},       {"ins", 0x52, true},
    {"del", 0x53, true},        {"rctrl", 0x1D, true},      {"ralt", 0x38, true},
    {"kp7", 0x47, false},       {"kp8", 0x48, false},       {"kp9", 0x49, false},
    {"kp4", 0x4B, false},       {"kp5", 0x4C, false},       {"kp6", 0x4D, false},
    {"kp1", 0x4F, false},       {"kp2", 0x50, false},       {"kp3", 0x51, false},
    {"kp0", 0x52, false},       {"kpdot", 0x53, false},     {"kpminus", 0x4A, false},
    {"kpplus", 0x4E, false},    {"kpstar", 0x37, false},    {"kpslash", 0x35, true},
    {"kpenter", 0x1C, true},    {"minus", 0x0C, false},     {"equals", 0x0D, false},
    {"lbracket", 0x1A, false},  {"rbracket", 0x1B, false},  {"semicolon", 0x27, false},
    {"quote", 0x28, false},     {"backquote", 0x29, false}, {"backslash", 0x2B, false},
    {"comma", 0x33, false},     {"period", 0x34, false},    {"slash", 0x35, false},
};

// Indexed by c - 'a', so the order is the alphabet's: 'c' takes entry 2, 0x2E.
constexpr std::uint8_t row_codes[] = {
    // a..z
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

using Action = std::function<void()>;

// The time is absolute machine time, not an offset from the script's start.
struct Timed {
    Time at;
    Action action;
};

// Without a slash or a leading dot a name cannot lead out of the snapshot directory: "../out.png"
// fails on its dot, "/tmp/x.png" on its slash.
bool plain_file_name(const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

void snapshot(const std::string& name) {
    std::string dir = machine().profile.snap_dir.empty() ? "." : machine().profile.snap_dir;
    std::string path = dir + "/" + name;
    // A run that was asked for a picture and cannot give it has failed:
    // whoever reads the snapshots would otherwise look at an old one.
    ScreenImage shot = capture_screen();
    bool written = write_png(shot, path);
    // Comes before the check, so the picture's buffer is given back whether or not the write
    // worked.
    give_back(shot.rgb);
    if (!written) {
        std::fprintf(stderr, "pc: cannot write the snapshot %s; the run ends\n", path.c_str());
        // Thrown from inside a clock event, it unwinds through whatever was running the clock.
        throw ProgramExit{snapshot_failed_status};
    }
}

// The whole word must be a number, so "10x" fails. A number too big for long comes back as the
// largest or smallest long and still counts as parsed, so callers must check the range.
bool parse_int(const std::string& s, long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    return end && *end == '\0';
}

// The bits are those mouse_buttons takes; 0 means there is no such button.
unsigned button_bit(const std::string& name) {
    if (name == "left") return 1;
    if (name == "right") return 2;
    if (name == "middle") return 4;
    return 0;
}

// Buttons the script holds, so that press and release keep the others.
struct ScriptButtons {
    // Changes as the actions run, not while the lines are parsed.
    unsigned held = 0;
};

}  // namespace

// On failure the outputs keep their old values. A capital letter misses both ranges and the table,
// and so fails.
bool key_from_name(const std::string& name, std::uint8_t& scancode, bool& extended) {
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') {
            scancode = row_codes[c - 'a'];
            extended = false;
            return true;
        }
        if (c >= '0' && c <= '9') {
            // The codes follow the keyboard's row, where 0 comes after 9: '1' is 0x02, '5' is
            // 0x06, '9' is 0x0A and '0' is 0x0B.
            scancode = c == '0' ? 0x0B : static_cast<std::uint8_t>(0x02 + (c - '1'));
            extended = false;
            return true;
        }
    }
    for (const auto& k : key_names) {
        if (name == k.name) {
            scancode = k.code;
            extended = k.extended;
            return true;
        }
    }
    return false;
}

void load_script_text(const std::string& text) {
    std::vector<Timed> events;
    // Shared with the queued actions, which outlive this call.
    auto buttons = std::make_shared<ScriptButtons>();
    Time t = machine().clock.now();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Takes the line number by reference, so it names the line being read. It always throws, so
    // the code after a failed check can rely on the value.
    auto fail = [&number](const std::string& why) {
        throw ScriptError("script line " + std::to_string(number) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A NUL would end the line's words where the reader stops, not where
        // the line does: what follows it would go unread without a word.
        if (line.find('\0') != std::string::npos) fail("a NUL byte in the line");
        std::size_t first = line.find_first_not_of(" \t");
        // Blank and comment lines are skipped but already counted, so the numbers in errors match
        // the file.
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line.substr(first));
        std::string cmd;
        words >> cmd;
        // Handled before the line is split into words, since its text keeps its spaces and any
        // '#'.
        if (cmd == "type") {
            std::size_t at = line.find("type", first) + 4;
            // Only one separator is dropped; further blanks belong to the text. A bare "type"
            // leaves an empty string and types nothing.
            if (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
            std::string chars = line.substr(at);
            for (char c : chars) {
                std::uint8_t sc;
                bool shift;
                if (!scancode_for_char(c, sc, shift)) fail(std::string("no key types '") + c + "'");
                Time s = t;
                // For 'H' at 0 ms: Shift down at 0, the key down at 10 and up at 60, Shift up at
                // 70, the next character at 100. An unshifted key keeps the same 10 ms lead, so
                // the spacing stays even.
                if (shift) events.push_back({s, [] { key_event(0x2A, true); }});
                events.push_back({s + shift_lead, [sc] { key_event(sc, true); }});
                events.push_back({s + shift_lead + type_hold, [sc] { key_event(sc, false); }});
                if (shift) events.push_back({s + 2 * shift_lead + type_hold, [] { key_event(0x2A, false); }});
                t += type_step;
            }
            continue;
        }
        std::vector<std::string> args;
        for (std::string w; words >> w;) {
            // A comment starts only at a word's first character; a '#' further in is part of the
            // word.
            if (w[0] == '#') break;
            args.push_back(w);
        }
        auto want = [&](std::size_t n) {
            if (args.size() != n) fail("\"" + cmd + "\" takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
        };
        if (cmd == "wait") {
            want(1);
            long ms;
            // Has to come before the sum below: it keeps the product small, at most 86,400,000 ms
            // or 8.64e13 ns.
            if (!parse_int(args[0], ms) || ms < 0 || ms > max_wait_ms)
                fail("\"wait\" takes milliseconds from 0 to " + std::to_string(max_wait_ms));
            if (t + ms * ns_per_ms - machine().clock.now() > max_script_time)
                fail("the script runs past a year of machine time");
            t += ms * ns_per_ms;
        } else if (cmd == "key" || cmd == "down" || cmd == "up") {
            want(1);
            std::uint8_t sc;
            bool ext;
            if (!key_from_name(args[0], sc, ext)) fail("no key is called \"" + args[0] + "\"");
            // "down" and "up" leave the cursor alone, so "down ctrl", "key del", "up ctrl" puts
            // both keys down at t, lets Del go at t + 100 and Ctrl at t + 200.
            if (cmd != "up") events.push_back({t, [sc, ext] { key_event(sc, true, ext); }});
            if (cmd == "key") events.push_back({t + key_hold, [sc, ext] { key_event(sc, false, ext); }});
            if (cmd == "up") events.push_back({t, [sc, ext] { key_event(sc, false, ext); }});
            if (cmd == "key") t += key_step;
        } else if (cmd == "mouse") {
            want(2);
            long x = 0, y = 0;
            if (!parse_int(args[0], x) || !parse_int(args[1], y) || x < 0 || y < 0 || x > max_pixel || y > max_pixel)
                fail("\"mouse\" takes a screen position x y, each from 0 to " + std::to_string(max_pixel));
            // The pixel is turned into driver coordinates when the action runs, by the video mode
            // and ranges of that moment.
            events.push_back({t, [x, y] { mouse_move_to_pixel(int(x), int(y)); }});
        } else if (cmd == "click" || cmd == "press" || cmd == "release") {
            want(1);
            unsigned bit = button_bit(args[0]);
            if (!bit) fail("no mouse button is called \"" + args[0] + "\"");
            // mouse_buttons takes the full set of held buttons, so the mask is worked out as the
            // action runs: with right held (2), a left click sends 3, then 2.
            if (cmd != "release") events.push_back({t, [buttons, bit] { mouse_buttons(buttons->held |= bit); }});
            Time up = cmd == "click" ? t + key_hold : t;
            if (cmd != "press") events.push_back({up, [buttons, bit] { mouse_buttons(buttons->held &= ~bit); }});
            if (cmd == "click") t += key_step;
        } else if (cmd == "snap") {
            want(1);
            std::string name = args[0];
            if (!plain_file_name(name)) fail("a snapshot is a plain file name (letters, digits, . _ -)");
            events.push_back({t, [name] { snapshot(name); }});
        } else if (cmd == "quit") {
            want(0);
            // Lines after "quit" are still parsed, and an error in them still refuses the script.
            events.push_back({t, [] { throw ProgramExit{0}; }});
        } else {
            fail("unknown command \"" + cmd + "\"");
        }
    }
    Clock& clock = machine().clock;
    // The callback takes over the action, as the queue dies with this call. Actions due at the
    // same time are handed over in script order.
    for (auto& e : events) clock.schedule_at(e.at, [fn = std::move(e.action)](Time) { fn(); });
}

}  // namespace pc
