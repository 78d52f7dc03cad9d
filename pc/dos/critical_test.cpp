// Critical errors: an injected error reaches the interrupt 24h handler
// with the registers DOS gives it, and the DOS call does what it answers.
#include <gtest/gtest.h>

#include "pc/crt/crt.h"
#include "pc/dos/dos.h"
#include "pc/dos/services.h"
#include "pc/test_drive.h"

namespace pc::dos {
namespace {

struct CriticalTest : test::FreshDrivesTest {
    Profile profile() override {
        Profile p = FreshDrivesTest::profile();
        p.drives['A'] = (base / "a").string();
        return p;
    }
    void SetUp() override {
        FreshDrivesTest::SetUp();
        std::filesystem::create_directories(base / "a");
        put(base / "a" / "DISK.DAT", "floppy");
        put(c / "LEVEL.DAT", "0123456789");
    }
};

// Runs one open per answer through critical_check's loop, which raises the interrupt again only
// when the answer is retry.
TEST_F(CriticalTest, TheHandlerSeesTheErrorAndItsAnswerIsObeyed) {
    struct Case {
        const char* name;
        int answer;
        int times;          // how often the error happens
        bool succeeds;
        int handler_calls;
    };
    // A count of -1 is never used up, so fail and ignore each end after one call. With retry, 2
    // drops to 1 and then 0; the third pass matches nothing and the open goes on, after two calls.
    const Case cases[] = {
        {"fail", 3, -1, false, 1},
        {"ignore", 0, -1, true, 1},
        {"retry until it clears", 1, 2, true, 2},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // An error with a count of -1 would otherwise stay armed into the next case.
        clear_critical_errors();
        inject_critical_error({'A', "", 2, Access::any, t.times});
        int calls = 0;
        Regs seen;
        set_vector(0x24, [&](Regs& r) {
            ++calls;
            seen = r;
            r.a.l(static_cast<std::uint8_t>(t.answer));
        });
        std::uint16_t h = 0;
        std::uint16_t e = file_open("A:\\DISK.DAT", 0, h);
        EXPECT_EQ(e == ok, t.succeeds);
        if (!t.succeeds) {
            EXPECT_EQ(e, fail_on_int24);
        }
        // Closed before the calls are counted: in the ignore case the error is still armed, so the
        // count of 1 also shows that closing raises nothing.
        if (e == ok) file_close(h);
        EXPECT_EQ(calls, t.handler_calls);
        EXPECT_EQ(seen.a.l(), 0);            // drive A
        EXPECT_EQ(seen.edi & 0xFF, 2u);      // drive not ready
        EXPECT_EQ(seen.a.h() & 0x80, 0);     // a disk error
    }
}

// The injected error is limited to one path and to reads, so the open gets through and the first
// read meets it. The service's deverr carries AH in its high byte and AL in its low byte, hence
// drive 2 and a clear write bit.
TEST_F(CriticalTest, AFailedReadThroughTheRunTimesHardErrorService) {
    unsigned got_deverr = 0, got_code = 0;
    crt::harderr([&](unsigned deverr, unsigned errcode, unsigned) {
        got_deverr = deverr;
        got_code = errcode;
        return static_cast<int>(crt::_HARDERR_FAIL);
    });
    inject_critical_error({'C', "C:\\LEVEL.DAT", 0x0B, Access::read, 1});
    int h = crt::open("LEVEL.DAT", crt::O_RDONLY | crt::O_BINARY);  // opening is no read
    ASSERT_GE(h, 0);
    char buf[16];
    EXPECT_EQ(crt::read(h, buf, sizeof buf), -1);
    EXPECT_EQ(crt::errno_value, crt::eio);
    EXPECT_EQ(got_code & 0xFF, 0x0Bu);
    EXPECT_EQ(got_deverr & 0xFF, 2u);          // drive C
    EXPECT_EQ((got_deverr >> 8) & 0x01, 0u);   // reading
    // The single count was spent by the failed read, which also left the file position at the
    // start: all 10 bytes arrive although 16 were asked for.
    EXPECT_EQ(crt::read(h, buf, sizeof buf), 10);  // it happened once
    crt::close(h);
    // Other paths on the drive were never affected.
    EXPECT_EQ(crt::access("C:\\LEVEL.DAT", 0), 0);
}

TEST_F(CriticalTest, AbortEndsTheProgramAndTheDefaultHandlerFails) {
    // Armed without limit because both halves of the test use it, first with DOS's own handler and
    // then with the one set below.
    inject_critical_error({'A', "", 2, Access::any, -1});
    std::string console;
    machine().console_out = [&](std::string_view s) { console += s; };
    DiskFree f;
    // Drive number 1 is A here. With no handler hooked, the default one prints its message and
    // answers fail, which critical_check turns into fail_on_int24.
    EXPECT_EQ(disk_free(1, f), fail_on_int24);
    EXPECT_NE(console.find("Not ready reading drive A"), std::string::npos);

    // Answer 2 makes critical_check throw ProgramExit, so the open never returns an error code;
    // the exception passes up through file_open to the test.
    set_vector(0x24, [](Regs& r) { r.a.l(2); });
    std::uint16_t h = 0;
    EXPECT_THROW(file_open("A:\\DISK.DAT", 0, h), ProgramExit);
}

}  // namespace
}  // namespace pc::dos
