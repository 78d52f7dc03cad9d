// What a program learns of a full disk, an I/O error or a kill at each file
// step: the DOS calls and the run-time report them (never success), the
// step leaves the disk as it was, and after a kill nothing more reaches it.
#include <gtest/gtest.h>

#include <string>

#include "pc/crt/crt.h"
#include "pc/dos/dos.h"
#include "pc/dos/services.h"
#include "pc/machine.h"
#include "pc/run.h"
#include "pc/test_drive.h"

namespace pc::dos {
namespace {

struct HostFaultTest : test::FreshDriveTest {
    void TearDown() override {
        clear_faults();
        FreshDriveTest::TearDown();
    }
    std::uint16_t create(const char* path) {
        std::uint16_t h = 0;
        EXPECT_EQ(file_create(path, 0, false, h), ok) << path;
        return h;
    }
    static std::uint16_t write(std::uint16_t h, const std::string& bytes, std::uint32_t& done) {
        return file_write(h, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                          static_cast<std::uint32_t>(bytes.size()), done);
    }
};

TEST_F(HostFaultTest, EachStepReportsItsFaultAndLeavesTheDiskAsItWas) {
    struct Case {
        const char* name;
        HostStep step;
        HostFault fault;
        std::uint16_t error;
        const char* new_file;  // what NEW.TMP holds afterwards ("-": not there)
        const char* old_file;  // OLD.DAT
    };
    const Case cases[] = {
        {"write, full disk", HostStep::write, HostFault::no_space, disk_full, "", "old"},
        {"write, I/O error", HostStep::write, HostFault::io_error, write_fault, "", "old"},
        {"close, full disk", HostStep::close, HostFault::no_space, disk_full, "new", "old"},
        {"close, I/O error", HostStep::close, HostFault::io_error, write_fault, "new", "old"},
        {"commit, I/O error", HostStep::commit, HostFault::io_error, write_fault, "new", "old"},
        {"rename, full disk", HostStep::rename, HostFault::no_space, disk_full, "new", "old"},
        {"rename, I/O error", HostStep::rename, HostFault::io_error, write_fault, "new", "old"},
        {"remove, I/O error", HostStep::remove, HostFault::io_error, write_fault, "new", "old"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        temp.clear();
        std::filesystem::create_directories(c);
        put(c / "OLD.DAT", "old");
        clear_faults();
        inject_fault({t.step, "", 0, t.fault, 1});

        std::uint16_t h = create("NEW.TMP");
        std::uint32_t done = 99;
        std::uint16_t e = write(h, "new", done);
        if (t.step == HostStep::write) {
            EXPECT_EQ(e, t.error);
            EXPECT_EQ(done, 0u);
        } else {
            EXPECT_EQ(e, ok);
        }
        // A commit puts the bytes on the disk: the close then has nothing
        // more to put there.
        if (t.step == HostStep::commit) {
            EXPECT_EQ(file_commit(h), t.error);
        }
        EXPECT_EQ(file_close(h), t.step == HostStep::close ? t.error : std::uint16_t(ok));
        // The handle is free whatever the close said.
        EXPECT_EQ(file_close(h), invalid_handle);

        EXPECT_EQ(file_rename("OLD.DAT", "OLD.BAK"), t.step == HostStep::rename ? t.error : std::uint16_t(ok));
        if (t.step == HostStep::rename) {
            EXPECT_EQ(get(c / "OLD.DAT"), "old");
            EXPECT_FALSE(std::filesystem::exists(c / "OLD.BAK"));
            continue;
        }
        EXPECT_EQ(file_delete("OLD.BAK"), t.step == HostStep::remove ? t.error : std::uint16_t(ok));
        EXPECT_EQ(std::filesystem::exists(c / "OLD.BAK"), t.step == HostStep::remove);
        EXPECT_EQ(get(c / "NEW.TMP"), t.new_file);
    }
}

TEST_F(HostFaultTest, AFaultStrikesTheChosenCallOfItsPathOnly) {
    inject_fault({HostStep::write, "C:\\SCORES", 2, HostFault::no_space, 1});
    std::uint16_t other = create("OTHER.DAT");
    std::uint16_t h = create("SCORES.TMP");
    std::uint32_t done = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(write(other, "x", done), ok);
        EXPECT_EQ(write(h, "ab", done), i == 2 ? std::uint16_t(disk_full) : std::uint16_t(ok));
    }
    EXPECT_EQ(file_close(h), ok);
    EXPECT_EQ(file_close(other), ok);
    EXPECT_EQ(get(c / "SCORES.TMP"), "ababab");
    EXPECT_EQ(get(c / "OTHER.DAT"), "xxxx");
}

TEST_F(HostFaultTest, TheRunTimeReportsAFullDiskAndAnIoErrorAtTheClose) {
    struct Case {
        HostFault fault;
        int errno_expected;
    };
    for (const Case& t : {Case{HostFault::no_space, crt::enospc}, Case{HostFault::io_error, crt::eio}}) {
        clear_faults();
        inject_fault({HostStep::close, "", 0, t.fault, 1});
        crt::FILE* f = crt::fopen("SCORE.LST", "wb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(crt::fwrite("table", 1, 5, f), 5u);
        EXPECT_EQ(crt::fclose(f), -1);
        EXPECT_EQ(crt::errno_value, t.errno_expected);
        // The handle was given back: as many files open as before.
        int h = crt::open("SCORE.LST", crt::O_RDONLY | crt::O_BINARY);
        EXPECT_EQ(h, 5);
        crt::close(h);
    }
}

TEST_F(HostFaultTest, AKilledRunTouchesTheDiskNoMore) {
    put(c / "OLD.DAT", "old");
    inject_fault({HostStep::rename, "C:\\OLD.DAT", 0, HostFault::kill, 1});
    std::uint16_t h = create("NEW.TMP");
    std::uint32_t done = 0;
    EXPECT_EQ(write(h, "new", done), ok);
    try {
        file_rename("OLD.DAT", "OLD.BAK");
        ADD_FAILURE() << "the kill did not stop the run";
    } catch (const RunKilled& k) {
        EXPECT_EQ(k.what, "rename C:\\OLD.DAT");
    }
    EXPECT_TRUE(run_killed());
    // What the program's clean-ups try as the kill passes reaches nothing.
    EXPECT_NE(write(h, "more", done), ok);
    EXPECT_NE(file_delete("OLD.DAT"), ok);
    std::uint16_t other = 0;
    EXPECT_NE(file_create("LATER.DAT", 0, false, other), ok);
    file_close(h);
    EXPECT_EQ(get(c / "OLD.DAT"), "old");
    EXPECT_EQ(get(c / "NEW.TMP"), "new");
    EXPECT_FALSE(std::filesystem::exists(c / "LATER.DAT"));
    // The next run finds the disk as the kill left it.
    clear_faults();
    EXPECT_FALSE(run_killed());
    EXPECT_EQ(file_rename("OLD.DAT", "OLD.BAK"), ok);
}

int write_then_exit(int, char**) {
    crt::FILE* f = crt::fopen("A.DAT", "wb");
    crt::fwrite("a", 1, 1, f);
    crt::fclose(f);
    crt::atexit([] { crt::fclose(crt::fopen("EXITED.DAT", "wb")); });
    crt::exit(0);
}

TEST_F(HostFaultTest, AKillEndsTheProgramWithoutItsExitList) {
    shutdown();
    // The faults are the machine's own: inject them once it is booted, as
    // the program's first DOS call comes.
    Profile p = profile();
    int status = run_program(
        p,
        [](int argc, char** argv) {
            inject_fault({HostStep::close, "C:\\A.DAT", 0, HostFault::kill, 1});
            return write_then_exit(argc, argv);
        },
        0, nullptr);
    EXPECT_EQ(status, 137);
    EXPECT_FALSE(std::filesystem::exists(c / "EXITED.DAT"));
    boot(profile());
}

}  // namespace
}  // namespace pc::dos
