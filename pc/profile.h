// What the machine has fitted and where its drives point. A person's run
// takes the defaults, tuned by environment variables; tests build one.
#pragma once
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace pc {

enum class HostKind { headless, sdl };

// A setting the machine cannot take: its what() names the key.
struct ProfileError : std::runtime_error {
    explicit ProfileError(const std::string& what) : std::runtime_error(what) {}
};

struct Profile {
    HostKind host = HostKind::headless;
    std::string script;        // PC_SCRIPT: input script (headless)
    std::string snap_dir;      // PC_SNAP_DIR: where snapshots go
    double time_limit_s = 0;   // PC_TIME_LIMIT: headless watchdog, 0 none
    std::string wav;           // PC_WAV: captured sound
    std::string log;           // PC_LOG: the machine's log (pc/log.h), "-" stderr
    std::string midi;          // PC_MIDI: log of the MIDI bytes sent
    bool realtime = false;     // machine time follows the host clock
    bool stdin_keys = false;   // headless without a script: standard input types

    // Drive letter (upper case) to host directory. C: defaults to the
    // program's directory.
    std::map<char, std::string> drives;

    // The machine's own environment, as DOS programs see it.
    std::map<std::string, std::string> environment;

    // Further settings (video chip, mouse, sound card, ...), from PC_PROFILE
    // ("key=value" pairs separated by ';' or new lines); see
    // docs/machine-profile.md for the keys.
    std::map<std::string, std::string> settings;

    std::string get(const std::string& key, const std::string& fallback = {}) const;
    long get_int(const std::string& key, long fallback) const;
    // 1/0, yes/no, on/off, true/false; ProfileError naming the key otherwise.
    bool get_bool(const std::string& key, bool fallback) const;
    // A number within its documented range: the fallback when the key is
    // not there, else ProfileError naming the key when the value is not a
    // number or lies outside lo..hi.
    long get_int_in(const std::string& key, long fallback, long lo, long hi) const;
    double get_real_in(const std::string& key, double fallback, double lo, double hi) const;
    // A version "major.minor" ("6.22"): major a whole number from major_lo
    // to major_hi, minor one or two digits (0 to 99). The fallback when the
    // key is not there, else ProfileError naming the key.
    struct Version {
        int major = 0, minor = 0;
    };
    Version get_version_in(const std::string& key, Version fallback, int major_lo, int major_hi) const;
    void set(const std::string& key, const std::string& value) { settings[key] = value; }

    // Adds "key=value;key=value" settings over what is there.
    void parse_settings(const std::string& text);
    // ProfileError naming the first key that no part of the machine reads.
    void check_keys() const;
    static bool is_known_key(const std::string& key);
    // The keys read, "env." and "modem.dial." ones apart.
    static std::span<const char* const> known_keys();

    // A setting the machine keeps for the programs and kits it runs
    // (pc::machine_setting reads it): a whole number from lo to hi.
    struct ProgramSetting {
        const char* key;
        long lo, hi;
    };
    static std::span<const ProgramSetting> program_settings();
    // ProfileError naming the first program setting that is not a whole
    // number within its range; the boot checks them, as the devices check
    // their own keys, so a program never starts with one.
    void check_program_settings() const;

    // PC_TIME_LIMIT's largest value: a year of machine time.
    static constexpr double max_time_limit_s = 31536000;

    // The profile a person's run takes: defaults, then PC_* variables; its
    // standard input types when there is neither a window nor a script.
    // ProfileError names the variable or key that cannot be taken.
    static Profile from_environment();
};

}  // namespace pc
