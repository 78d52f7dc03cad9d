/*
 * Turns the host's PC_* environment variables into a Profile and reads typed settings out of its
 * key=value map. from_environment picks the host, hands PC_PROFILE to parse_settings, has
 * check_keys refuse unknown names, and then maps the drives. Values stay text in the settings map
 * until a getter converts them, so a bad value shows when it is read, not when it is parsed. The
 * range-checked getters and get_bool use the fallback only for an absent key and throw
 * ProfileError for a malformed value, while get_int falls back in both cases.
 */
#include "pc/profile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {
// Text that is all white space must return early: substr would throw if given npos as its start.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// A variable that is set but empty counts as not set, so callers may take the text to hold at
// least one character.
const char* host_env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

// Every key some part of the machine reads (docs/machine-profile.md). A key
// outside the list is a misspelling that would otherwise leave the default
// in place without a word; "env." keys name the machine's variables.
constexpr const char* machine_keys[] = {
    "env_from_host", "dos.start_drive", "dos.version", "dos.date", "dos.time", "dos.files", "dos.memory_start",
    "dos.memory_end", "dos.disk_free", "dos.printer", "heap.budget", "dpmi.free_memory", "dpmi.lock_fail_after",
    "windows", "xms", "ems", "vcpi", "video_chip", "vesa", "vesa_version", "vesa_modes", "vesa_granularity",
    "video_memory_kb", "ati_revision", "refresh_hz", "retrace_jitter_us", "mouse", "joystick", "numlock", "sound",
    "sb.port", "sb.irq", "sb.dma", "sb.hdma", "sb.fault", "opl", "opl.core", "mpu", "mpu.ack_after", "gus.memory_kb", "gus.ultramid", "awe.dram_kb", "awe.ports", "cpu", "cpu.mode", "cpu.iopl", "dos.read_rate",
    "wss.port", "wss.irq", "wss.dma", "wss.fault", "soundscape.board", "soundscape.wss", "soundscape.irq",
    "soundscape.dma", "soundscape.soundfx", "soundscape.fault", "monterey.port", "pas.irq", "pas.dma", "vds",
    "kit3d.frame_rate", "com1", "com2", "com3", "com4", "com1.cable", "com2.cable", "com3.cable", "com4.cable",
    "modem.line", "modem.listen",
};

// The keys above that programs and kits read, not the machine.
constexpr Profile::ProgramSetting program_keys[] = {
    {"kit3d.frame_rate", 1, 1000},
};

// Whether a file can be appended to, or made, at a host path: checked
// before the run, so that what it was to hold is not lost in its middle.
bool writable_place(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) && ::access(path.c_str(), W_OK) == 0;
    // "run/pc.log" gives "run/". For "pc.log" find_last_of returns npos, which plus 1 wraps to 0,
    // so dir is empty and the current directory is tested instead.
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    if (dir.empty()) dir = ".";
    // Making a new file needs both write and search permission on its directory.
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast to unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

bool Profile::is_known_key(const std::string& key) {
    // The length test refuses a bare "env." with no variable name after it.
    if (key.size() > 4 && key.compare(0, 4, "env.") == 0) return true;
    // The modem's telephone numbers, one key each.
    if (key.size() > 11 && key.compare(0, 11, "modem.dial.") == 0) return true;
    // key is a std::string, so == compares text, not pointers; the match is exact and minds case.
    return std::any_of(std::begin(machine_keys), std::end(machine_keys), [&](const char* k) { return key == k; });
}

// The span views a constant table with static storage, so it stays valid for the whole run.
std::span<const char* const> Profile::known_keys() { return machine_keys; }

std::span<const Profile::ProgramSetting> Profile::program_settings() { return program_keys; }

void Profile::check_program_settings() const {
    // Called only for its exception; the number is dropped. The fallback 0 lies below the range 1
    // to 1000 but is returned before the range test, so an absent key passes.
    for (const ProgramSetting& s : program_keys) get_int_in(s.key, 0, s.lo, s.hi);
}

void Profile::check_keys() const {
    // The map is walked in key order, so with several unknown keys the error names the first by
    // sorting, not the first written.
    for (const auto& [key, value] : settings)
        if (!is_known_key(key))
            throw ProfileError("profile key " + key + ": there is no such key (docs/machine-profile.md lists them)");
}

// A key present with an empty value gives the empty text, not the fallback.
std::string Profile::get(const std::string& key, const std::string& fallback) const {
    auto it = settings.find(key);
    return it == settings.end() ? fallback : it->second;
}

long Profile::get_int(const std::string& key, long fallback) const {
    auto it = settings.find(key);
    if (it == settings.end() || it->second.empty()) return fallback;
    char* end = nullptr;
    // Base 0 takes the C prefixes: "0x220" is 544 and "010" is 8. Text after the number, as in
    // "12k", gives the fallback.
    long v = std::strtol(it->second.c_str(), &end, 0);
    return (end && *end == '\0') ? v : fallback;
}

long Profile::get_int_in(const std::string& key, long fallback, long lo, long hi) const {
    auto it = settings.find(key);
    if (it == settings.end()) return fallback;
    const std::string& text = it->second;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good value.
    errno = 0;
    // For empty text end stays null, so the test below must ask text.empty() before it looks at
    // *end.
    long v = text.empty() ? 0 : std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || errno == ERANGE || v < lo || v > hi)
        throw ProfileError("profile key " + key + ": \"" + text + "\" is not a whole number from " + std::to_string(lo) +
                           " to " + std::to_string(hi));
    return v;
}

double Profile::get_real_in(const std::string& key, double fallback, double lo, double hi) const {
    auto it = settings.find(key);
    if (it == settings.end()) return fallback;
    const std::string& text = it->second;
    char* end = nullptr;
    // Overflow needs no errno test here: strtod then returns an infinity, which fails the
    // comparison with a finite bound.
    double v = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    // Written "!(inside)" so that a NaN is refused too.
    if (text.empty() || *end != '\0' || !(v >= lo && v <= hi)) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", lo, hi);
        throw ProfileError("profile key " + key + ": \"" + text + "\" is not a number from " + range);
    }
    return v;
}

Profile::Version Profile::get_version_in(const std::string& key, Version fallback, int major_lo, int major_hi) const {
    auto it = settings.find(key);
    if (it == settings.end()) return fallback;
    const std::string& text = it->second;
    // One or two plain digits between from and to. Passing this first means stoi below can neither
    // throw nor meet a sign or a space.
    auto digits = [](const std::string& s, size_t from, size_t to) {
        if (to <= from || to - from > 2) return false;
        for (size_t i = from; i < to; ++i)
            if (s[i] < '0' || s[i] > '9') return false;
        return true;
    };
    size_t dot = text.find('.');
    Version v;
    // "6.22" has its dot at 1 and gives 6 and 22. "6.2" gives minor 2, not 20, and "6.2.1" fails
    // because "2.1" is not all digits.
    if (dot != std::string::npos && digits(text, 0, dot) && digits(text, dot + 1, text.size())) {
        v.major = std::stoi(text.substr(0, dot));
        v.minor = std::stoi(text.substr(dot + 1));
        if (v.major >= major_lo && v.major <= major_hi) return v;
    }
    throw ProfileError("profile key " + key + ": \"" + text + "\" is not a version major.minor (" +
                       std::to_string(major_lo) + ".0 to " + std::to_string(major_hi) + ".99)");
}

// The words are matched exactly, so "Yes" and an empty value both throw.
bool Profile::get_bool(const std::string& key, bool fallback) const {
    auto it = settings.find(key);
    if (it == settings.end()) return fallback;
    const std::string& v = it->second;
    if (v == "1" || v == "yes" || v == "true" || v == "on") return true;
    if (v == "0" || v == "no" || v == "false" || v == "off") return false;
    throw ProfileError("profile key " + key + ": \"" + v + "\" is not 1 or 0 (yes or no, on or off, true or false)");
}

// "mouse=0; xms ;#ems=1" sets mouse to "0" and xms to "1" and skips the last item. A '#' hides
// text only up to the next ';' or new line. A repeated key keeps its last value.
void Profile::parse_settings(const std::string& text) {
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of(";\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string item = trim(text.substr(pos, end - pos));
        if (!item.empty() && item[0] != '#') {
            // Splitting at the first '=' lets a value hold more of them: "env.OPT=A=B" stores
            // "A=B".
            size_t eq = item.find('=');
            if (eq == std::string::npos) settings[item] = "1";
            else settings[trim(item.substr(0, eq))] = trim(item.substr(eq + 1));
        }
        pos = end + 1;
    }
}

Profile Profile::from_environment() {
    Profile p;
    p.stdin_keys = true;
    if (const char* host = host_env("PC_HOST")) {
        std::string kind = lower(host);
        if (kind == "sdl") p.host = HostKind::sdl;
        else if (kind == "headless") p.host = HostKind::headless;
        else throw ProfileError(std::string("PC_HOST: \"") + host + "\" is not one of sdl, headless");
    } else {
        // Without PC_HOST, a non-empty display variable selects the window.
        p.host = host_env("DISPLAY") || host_env("WAYLAND_DISPLAY") ? HostKind::sdl : HostKind::headless;
    }
    p.realtime = p.host == HostKind::sdl;
    if (const char* v = host_env("PC_SCRIPT")) {
        // A directory or a device would read as an empty script: a run
        // that waits for keys that never come.
        struct stat st{};
        if (::stat(v, &st) != 0 || !S_ISREG(st.st_mode))
            throw ProfileError(std::string("PC_SCRIPT: ") + v + " is not a file");
        p.script = v;
        // A script wins even over PC_HOST=sdl, so this must come after the host and realtime are
        // chosen above.
        p.host = HostKind::headless;
        p.realtime = false;
    }
    if (const char* v = host_env("PC_SNAP_DIR")) p.snap_dir = v;
    if (const char* v = host_env("PC_TIME_LIMIT")) {
        char* end = nullptr;
        double s = std::strtod(v, &end);
        // Written "!(inside)" so that a NaN is refused too.
        if (*end != '\0' || !(s >= 0 && s <= max_time_limit_s))
            throw ProfileError(std::string("PC_TIME_LIMIT: \"") + v + "\" is not a number of seconds from 0 to " +
                               std::to_string(long(max_time_limit_s)));
        p.time_limit_s = s;
    }
    if (const char* v = host_env("PC_WAV")) p.wav = v;
    if (const char* v = host_env("PC_LOG")) {
        if (std::string(v) != "-" && !writable_place(v))
            throw ProfileError(std::string("PC_LOG: ") + v + " cannot be written");
        p.log = v;
    }
    if (const char* v = host_env("PC_MIDI")) p.midi = v;
    if (const char* v = host_env("PC_PROFILE")) p.parse_settings(v);
    // Only the names are tested here; values wait for their getters.
    p.check_keys();
    // A drive variable the loop below would pass over (PC_DRIVE_c, PC_DRIVE_1)
    // would leave the drive unmapped without a word.
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (name.rfind("PC_DRIVE_", 0) != 0) continue;
        // "PC_DRIVE_" is 9 characters, so the letter is name[9]; testing the size first keeps that
        // index in range. The value is not looked at, so "PC_DRIVE_c=" is refused even when empty.
        if (name.size() != 10 || name[9] < 'A' || name[9] > 'Z')
            throw ProfileError(name + ": not a drive variable (PC_DRIVE_ and a letter from A to Z in capitals)");
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        char name[] = "PC_DRIVE_?";
        name[9] = letter;
        if (const char* v = host_env(name)) {
            // A drive on a directory that is not there would only show later
            // as an empty or invalid drive, in the middle of the program.
            struct stat st{};
            if (::stat(v, &st) != 0 || !S_ISDIR(st.st_mode))
                throw ProfileError(std::string(name) + ": " + v + " is not a directory");
            p.drives[letter] = v;
        }
    }
    // If getcwd fails, for instance on a path too long for the buffer, C stays unmapped and no
    // error is raised.
    if (!p.drives.count('C')) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) p.drives['C'] = cwd;
    }
    return p;
}

}  // namespace pc
