// The game's one replace routine under a disk that fails, or a machine
// that stops, at each of the DOS calls a replace makes: afterwards the old
// or the new file stands whole under its name (the start-up recovery
// putting one back where the stop left none), nothing else is left over,
// and a failure is told as the old file kept.
#include "wendmoor/sim/saves/file_replace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "pc/test_drive.h"

namespace wendmoor {
namespace {

const std::string old_bytes(100, 'o');
const std::string new_bytes(70000, 'n');  // more than one write

bool whole(std::span<const std::uint8_t> bytes) {
    return bytes.size() == old_bytes.size() || bytes.size() == new_bytes.size();
}

std::span<const std::uint8_t> as_bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The answer the critical-error handler gives at one DOS call.
enum class Stop { none, fail, kill };

struct FileReplace : pc::test::FreshDriveTest {
    std::filesystem::path save = c / "save";
    int calls = 0;  // DOS calls that touched the drive
    int at = 0;     // the call that fails or stops (1 the first)
    Stop stop = Stop::none;

    void fresh_machine(bool empty_disk = true) {
        reboot(profile());
        if (empty_disk) std::filesystem::remove_all(save);
        std::filesystem::create_directories(save);
        calls = 0;
        // Every call that touches drive C asks the handler, which lets it
        // go on except at the chosen one.
        pc::dos::inject_critical_error({'C', "", 0x0A, pc::dos::Access::any, -1});
        pc::set_vector(0x24, [this](pc::Regs& r) {
            ++calls;
            r.a.l(0);  // ignore: the call goes on
            if (calls != at) return;
            if (stop == Stop::fail) r.a.l(3);
            if (stop == Stop::kill) r.a.l(2);  // DOS ends the program there
        });
    }
    // The names in SAVE, in capitals: DOS gives a renamed file its name so.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(save)) {
            std::string n = e.path().filename().string();
            for (char& ch : n) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // What stands under the slot's name.
    std::string slot() const {
        for (const auto& e : std::filesystem::directory_iterator(save))
            if (e.path().filename().string().size() == 7) return get(e.path());
        return {};
    }
};

TEST_F(FileReplace, NamesOfTheCopies) {
    struct Case {
        const char* name;
        const char* fresh;
        const char* kept;
    };
    for (const Case& k : {Case{"save/PARK.g3", "save/PARK.g3$", "save/PARK.g3~"},
                          Case{"RECORD.GAM", "RECORD.GA$", "RECORD.GA~"}, Case{"END.INF", "END.IN$", "END.IN~"},
                          Case{"A.B", "A.B$", "A.B~"}, Case{"NOEXT", "NOEXT.$", "NOEXT.~"},
                          Case{"DIR.X\\FILE", "DIR.X\\FILE.$", "DIR.X\\FILE.~"}}) {
        EXPECT_EQ(replace_new_name(k.name), k.fresh);
        EXPECT_EQ(replace_old_name(k.name), k.kept);
    }
}

TEST_F(FileReplace, AFaultOrAStopAtEveryStepLeavesOneWholeFile) {
    // A replace with nothing failing, to count its calls.
    at = 0;
    fresh_machine();
    put(save / "PARK.g0", old_bytes);
    ASSERT_TRUE(file_replace("save/PARK.g0", as_bytes(new_bytes)));
    EXPECT_EQ(slot(), new_bytes);
    EXPECT_EQ(files(), std::vector<std::string>{"PARK.G0"});
    const int steps = calls;
    ASSERT_GT(steps, 6);

    for (const Stop s : {Stop::fail, Stop::kill}) {
        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE((s == Stop::fail ? "failed at call " : "stopped at call ") + std::to_string(step));
            stop = s;
            at = step;
            fresh_machine();
            put(save / "PARK.g0", old_bytes);
            ReplaceResult r;
            bool stopped = false;
            try {
                r = file_replace("save/PARK.g0", as_bytes(new_bytes));
            } catch (const pc::ProgramExit&) {
                stopped = true;
            }
            EXPECT_EQ(stopped, s == Stop::kill);
            if (s == Stop::fail) {
                // Told, and the old file as it was; or, when only the
                // removal of the old copy failed, the new one in place.
                EXPECT_EQ(slot(), r ? new_bytes : old_bytes);
                if (!r) {
                    EXPECT_NE(std::string(replace_fault_words(r)), "");
                }
            }
            // The next start-up, on a disk that works again.
            at = 0;
            fresh_machine(false);
            file_replace_recover("save/PARK.g0", whole);
            const std::string now = slot();
            EXPECT_TRUE(now == old_bytes || now == new_bytes) << now.size();
            EXPECT_EQ(files(), std::vector<std::string>{"PARK.G0"});
        }
    }
}

TEST_F(FileReplace, RecoveryPutsTheCompleteCopyBack) {
    struct Case {
        const char* what;
        const char* name;   // left under the name ("" none)
        const char* fresh;  // the new copy
        const char* kept;   // the old copy
        const char* after;  // under the name after the recovery ("" none)
    };
    const std::string cut = new_bytes.substr(0, 32768);
    const Case cases[] = {
        {"nothing to do", "o", "", "", "o"},
        {"stopped while writing", "o", "c", "", "o"},
        {"stopped after the close", "o", "n", "", "o"},
        {"stopped after moving the old aside", "", "n", "o", "n"},
        {"the new copy cut short", "", "c", "o", "o"},
        {"stopped before removing the old", "n", "", "o", "n"},
        {"only a kept copy", "", "", "o", "o"},
        {"only a broken new copy", "", "c", "", ""},
    };
    auto bytes_of = [&](const char* k) -> std::string {
        switch (k[0]) {
        case 'o': return old_bytes;
        case 'n': return new_bytes;
        case 'c': return cut;
        default: return {};
        }
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        at = 0;
        fresh_machine();
        if (*k.name) put(save / "PARK.g0", bytes_of(k.name));
        if (*k.fresh) put(save / "PARK.g0$", bytes_of(k.fresh));
        if (*k.kept) put(save / "PARK.g0~", bytes_of(k.kept));
        file_replace_recover("save/PARK.g0", whole);
        if (*k.after) {
            EXPECT_EQ(slot(), bytes_of(k.after));
            EXPECT_EQ(files(), std::vector<std::string>{"PARK.G0"});
        } else {
            EXPECT_TRUE(files().empty());
        }
    }
}

}  // namespace
}  // namespace wendmoor
