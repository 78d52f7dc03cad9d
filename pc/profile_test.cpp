#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "pc/profile.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

// Sets host variables for one case and takes them away again, so that the
// person's own environment (a DISPLAY, a PC_HOST) plays no part.
struct HostEnvironment {
    std::vector<std::string> names;
    HostEnvironment() {
        for (const char* n : {"PC_HOST", "PC_SCRIPT", "PC_TIME_LIMIT", "PC_PROFILE", "PC_LOG", "DISPLAY", "WAYLAND_DISPLAY"})
            unset(n);
        for (char c = 'A'; c <= 'Z'; ++c) unset(std::string("PC_DRIVE_") + c);
    }
    void set(const std::string& name, const std::string& value) {
        saved_back(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string& name) {
        saved_back(name);
        ::unsetenv(name.c_str());
    }
    void saved_back(const std::string& name) {
        for (auto& [n, v, had] : saved)
            if (n == name) return;
        const char* v = std::getenv(name.c_str());
        saved.push_back({name, v ? v : "", v != nullptr});
    }
    ~HostEnvironment() {
        for (auto& [n, v, had] : saved) {
            if (had) ::setenv(n.c_str(), v.c_str(), 1);
            else ::unsetenv(n.c_str());
        }
    }
    struct Saved {
        std::string name, value;
        bool had;
    };
    std::vector<Saved> saved;
};

// What a person sets wrongly is refused before the program starts, with
// the variable or key named; a run never goes on with a default instead.
TEST(PersonsProfile, MistakesAreRefusedNamingWhatIsWrong) {
    struct Case {
        const char* variable;
        const char* value;
        const char* error;  // the start of the message
    } cases[] = {
        {"PC_HOST", "window", "PC_HOST: \"window\" is not one of sdl, headless"},
        {"PC_TIME_LIMIT", "abc", "PC_TIME_LIMIT: \"abc\" is not a number of seconds"},
        {"PC_TIME_LIMIT", "-1", "PC_TIME_LIMIT: \"-1\""},
        {"PC_TIME_LIMIT", "10s", "PC_TIME_LIMIT: \"10s\""},
        {"PC_TIME_LIMIT", "nan", "PC_TIME_LIMIT: \"nan\""},
        {"PC_PROFILE", "mouse=1;souund=sb16", "profile key souund: there is no such key"},
        {"PC_PROFILE", "Mouse=0", "profile key Mouse: there is no such key"},
        {"PC_DRIVE_D", "/nonexistent/dosfive/drive", "PC_DRIVE_D: /nonexistent/dosfive/drive is not a directory"},
        {"PC_DRIVE_A", "/etc/hostname", "PC_DRIVE_A: /etc/hostname is not a directory"},
        {"PC_DRIVE_c", "/tmp", "PC_DRIVE_c: not a drive variable"},
        {"PC_DRIVE_1", "/tmp", "PC_DRIVE_1: not a drive variable"},
        {"PC_DRIVE_CD", "/tmp", "PC_DRIVE_CD: not a drive variable"},
        {"PC_SCRIPT", "/tmp", "PC_SCRIPT: /tmp is not a file"},
        {"PC_SCRIPT", "/nonexistent/dosfive/keys.txt", "PC_SCRIPT: /nonexistent/dosfive/keys.txt is not a file"},
        {"PC_LOG", "/nonexistent/dosfive/machine.log", "PC_LOG: /nonexistent/dosfive/machine.log cannot be written"},
        {"PC_LOG", "/tmp", "PC_LOG: /tmp cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        HostEnvironment env;
        env.set(c.variable, c.value);
        try {
            Profile::from_environment();
            ADD_FAILURE() << "taken";
        } catch (const ProfileError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

TEST(PersonsProfile, HostKindIsReadWithoutRegardToCase) {
    struct Case {
        const char* value;
        HostKind kind;
    } cases[] = {{"sdl", HostKind::sdl}, {"SDL", HostKind::sdl}, {"Headless", HostKind::headless}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        HostEnvironment env;
        env.set("PC_HOST", c.value);
        env.set("PC_TIME_LIMIT", "2.5");
        env.set("PC_PROFILE", "env.USERNAME=ann;mouse=0");
        Profile p = Profile::from_environment();
        EXPECT_EQ(p.host, c.kind);
        EXPECT_EQ(p.time_limit_s, 2.5);
    }
}

// A malformed switch value is not taken as "leave the default".
TEST(PersonsProfile, MalformedSwitchesStopTheBoot) {
    for (const char* setting : {"mouse=maybe", "ems=2", "vesa_granularity=12", "vesa_granularity=big"}) {
        SCOPED_TRACE(setting);
        std::string key(setting, std::string(setting).find('='));
        try {
            test::boot_with(setting);
            ADD_FAILURE() << "booted";
        } catch (const ProfileError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("profile key " + key + ":", 0), 0u) << e.what();
        }
    }
    shutdown();
}

// A value outside its documented range stops the boot, naming its key,
// before anything reads it: not at the first call that reads it, in the
// middle of the program, and never taken as the nearest value it has.
TEST(PersonsProfile, ValuesOutsideTheirRangesStopTheBoot) {
    for (const char* setting : {"cpu=586", "cpu=", "cpu.mode=long", "cpu.iopl=4", "cpu.iopl=-1", "dos.version=abc",
                                "dos.version=6", "dos.version=6.", "dos.version=21.0", "dos.version=6.100",
                                "dos.version=1.0", "dos.disk_free=-2", "dos.read_rate=1000000001",
                                "dos.read_rate=1e9", "windows=x.y", "windows=3", "windows=3.100", "windows=0.5",
                                "windows=-3.10"}) {
        SCOPED_TRACE(setting);
        std::string key(setting, std::string(setting).find('='));
        try {
            test::boot_with(setting);
            ADD_FAILURE() << "booted";
        } catch (const ProfileError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("profile key " + key + ":", 0), 0u) << e.what();
        }
    }
    for (const char* setting : {"cpu=386", "cpu.iopl=3", "cpu.mode=virtual", "dos.version=5.0", "dos.version=10.99", "dos.version=20.30",
                                "dos.disk_free=-1", "dos.read_rate=1000000000", "windows=3.10", "windows=no"}) {
        SCOPED_TRACE(setting);
        EXPECT_NO_THROW(test::boot_with(setting));
    }
    shutdown();
}

// The keys the machine takes are the keys its document lists: a key added
// to one and not the other is refused, or taken without a word of help.
TEST(PersonsProfile, KnownKeysAreTheDocumentedOnes) {
    std::ifstream doc(std::filesystem::path(DOSFIVE_SOURCE_DIR) / "docs/machine-profile.md");
    ASSERT_TRUE(doc);
    std::regex name("`([a-z_0-9.]+(<NAME>|<number>)?)`");
    std::set<std::string> documented;
    std::string line;
    bool in_keys = false;  // inside a table headed "| key |"
    while (std::getline(doc, line)) {
        if (line.rfind("|", 0) != 0) in_keys = false;
        if (line.rfind("| key |", 0) == 0) in_keys = true;
        if (!in_keys || line.rfind("| `", 0) != 0) continue;
        std::string first_cell = line.substr(1, line.find('|', 1) - 1);
        for (std::sregex_iterator it(first_cell.begin(), first_cell.end(), name), e; it != e; ++it) {
            std::string key = (*it)[1];
            if (key == "env.<NAME>") key = "env.PATH";
            if (key == "modem.dial.<number>") key = "modem.dial.5551234";
            EXPECT_TRUE(Profile::is_known_key(key)) << key << " is documented but refused";
            documented.insert(key);
        }
    }
    for (const char* key : Profile::known_keys()) EXPECT_TRUE(documented.count(key)) << key << " is taken but not documented";
}

}  // namespace
}  // namespace pc
