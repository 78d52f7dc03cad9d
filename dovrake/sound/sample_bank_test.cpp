// The sample bank: reading BLASTER, loading sample files whole, and
// starting them by name on their voice.
#include "dovrake/sound/sample_bank.h"

#include <gtest/gtest.h>

#include <string>

#include "dovrake/sound/sbmix.h"
#include "pc/crt/crt.h"
#include "pc/test_drive.h"

namespace dovrake {
namespace {

// The refused rows come at each limit from outside: port 400h lies above 2FFh and 1F0h below 200h,
// IRQ 0 and 99 miss 2 to 15, DMA 5 and -1 miss 0 to 3. What follows the third field, such as H5 or
// T6, must not spoil a good value.
TEST(Blaster, OnlyACardTheMixerCanDriveIsTaken) {
    struct Case {
        const char* value;
        bool taken;
        int port, irq, dma;
    } cases[] = {
        {"A220 I5 D1 H5 P330 T6", true, 0x220, 5, 1},
        {"A240 I7 D3", true, 0x240, 7, 3},
        {"A220 I2 D0", true, 0x220, 9, 0},  // IRQ 2 arrives as 9
        {"A220 I15 D1", true, 0x220, 15, 1},
        {"I5 A220 D1", false, 0, 0, 0},  // the fields in another order
        {nullptr, false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"A220 I5", false, 0, 0, 0},
        {"A220 I5 D5", false, 0, 0, 0},  // a 16-bit channel
        {"A220 I0 D1", false, 0, 0, 0},
        {"A220 I99 D1", false, 0, 0, 0},
        {"A400 I5 D1", false, 0, 0, 0},
        {"A1F0 I5 D1", false, 0, 0, 0},
        {"A220 I5 D-1", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        BlasterSettings b;
        EXPECT_EQ(blaster_parse(c.value, b), c.taken) << (c.value ? c.value : "(none)");
        // Nothing is checked of the settings after a refusal, so the zeros in those rows are no
        // promise about what blaster_parse leaves in b.
        if (!c.taken) continue;
        EXPECT_EQ(b.port, c.port) << c.value;
        EXPECT_EQ(b.irq, c.irq) << c.value;
        EXPECT_EQ(b.dma, c.dma) << c.value;
    }
}

// The string is read each time profile() runs, so a test changes the card by setting it and then
// calling reboot(profile()).
struct SampleBank : pc::test::FreshDriveTest {
    std::string blaster = "A220 I5 D1 H5 P330 T6";
    pc::Profile profile() override {
        pc::Profile p = FreshDriveTest::profile();
        if (blaster.empty())
            p.set("sound", "none");  // no card, so no BLASTER either
        else
            p.environment["BLASTER"] = blaster;
        return p;
    }
    void TearDown() override {
        // The bank is a global that outlives the fixture, so a table left loaded here would reach
        // into the next test.
        sample_bank_shutdown();
        FreshDriveTest::TearDown();
    }
};

TEST_F(SampleBank, WithoutACardEveryCallSaysNo) {
    for (const char* value : {"", "A400 I5 D1", "I5 A220 D1"}) {
        // On the first pass nothing has been opened yet, so shutting down has to work on a bank
        // that was not started.
        sample_bank_shutdown();
        blaster = value;
        reboot(profile());
        EXPECT_EQ(pc::crt::getenv("BLASTER") != nullptr, *value != 0);
        // The file does exist, so a 0 from the load below comes from the missing sound and not
        // from a missing file.
        put(c / "GUN.SB", std::string(10, '\x10'));
        EXPECT_EQ(sample_bank_init(), 0) << value;
        EXPECT_EQ(sample_bank.sound_on, 0);
        EXPECT_EQ(sample_bank_load("gun.sb", 31, 150, 0), 0);
        EXPECT_EQ(sample_bank_play("gun"), 0);
        EXPECT_EQ(sample_bank_play_voice(0, 63, 100, "gun"), 0);
    }
}

TEST_F(SampleBank, SamplesLoadWholeAndPlayByTheirExactName) {
    put(c / "GUN.SB", std::string(300, '\x20'));
    put(c / "RATTY.SB", std::string(7, '\x30'));
    put(c / "SAMPLES" / "SOUNDS" / "SQUEAK.SB", std::string(5, '\x40'));
    // Taken before init, so the comparison at the end also covers whatever init itself allocates.
    std::size_t heap = pc::crt::heap_used();
    ASSERT_EQ(sample_bank_init(), 1);
    EXPECT_EQ(sample_bank_load("gun.sb", 31, 150, 0), 1);
    EXPECT_EQ(sample_bank_load("ratty.sb", 63, 50, 2), 1);
    EXPECT_EQ(sample_bank_load("missing.sb", 63, 50, 2), 0);
    // A name longer than the record's is cut to its 15 characters.
    EXPECT_EQ(sample_bank_load("samples\\sounds\\squeak.sb", 63, 200, 3), 1);
    // Four loads were asked for and one file is missing: a failed load adds no record.
    ASSERT_EQ(sample_bank.count, 3);
    EXPECT_STREQ(sample_bank.samples[0].name, "gun");
    EXPECT_EQ(sample_bank.samples[0].length, 300);
    EXPECT_EQ(sample_bank.samples[1].length, 7);
    // The two directory names with their backslashes take 8 and 7 characters, which fills the 15
    // kept, so nothing of the file's own name is left in the record.
    EXPECT_STREQ(sample_bank.samples[2].name, "samples\\sounds\\");

    for (const char* wrong : {"gu", "gun.sb", "GUN", "guns"}) EXPECT_EQ(sample_bank_play(wrong), 0) << wrong;
    ASSERT_EQ(sample_bank_play("gun"), 1);
    const SbmixVoice& v = *sbmix.voices[0];
    const BankSample& gun = sample_bank.samples[0];
    EXPECT_EQ(v.volume, 31);
    EXPECT_EQ(v.step, sbmix.step_base / 150);
    EXPECT_EQ(v.position, reinterpret_cast<std::uintptr_t>(gun.data));
    EXPECT_EQ(v.end, reinterpret_cast<std::uintptr_t>(gun.data + 300));
    EXPECT_EQ(v.loop_start, v.end) << "played once";

    // An explicit voice, volume and period; only voices 0 to 3.
    ASSERT_EQ(sample_bank_play_voice(3, 10, 300, "ratty"), 1);
    EXPECT_EQ(sbmix.voices[3]->volume, 10);
    EXPECT_EQ(sbmix.voices[3]->step, sbmix.step_base / 300);
    // The bank refuses these itself. The mixer would mask them with 7 and turn 4 and -1 into
    // records 4 and 7, which are not mixed while four voices are in use.
    EXPECT_EQ(sample_bank_play_voice(4, 10, 300, "ratty"), 0);
    EXPECT_EQ(sample_bank_play_voice(-1, 10, 300, "ratty"), 0);

    sample_bank_shutdown();
    EXPECT_EQ(sample_bank.sound_on, 0);
    EXPECT_EQ(pc::crt::heap_used(), heap) << "every sample and the table freed";
    EXPECT_EQ(sample_bank_play("gun"), 0);
}

TEST_F(SampleBank, ALoadWithNoMemoryLeavesTheTableAsItWas) {
    put(c / "GUN.SB", std::string(30, '\x20'));
    put(c / "EMPTY.SB", "");
    ASSERT_EQ(sample_bank_init(), 1);
    ASSERT_EQ(sample_bank_load("gun.sb", 31, 150, 0), 1);
    BankSample* table = sample_bank.samples;
    std::size_t heap = pc::crt::heap_used();
    pc::crt::fail_next_allocations(1);  // the sample's bytes
    EXPECT_EQ(sample_bank_load("gun.sb", 31, 150, 0), 0);
    pc::crt::fail_next_allocations(1);  // an empty file has no bytes: the table
    EXPECT_EQ(sample_bank_load("empty.sb", 31, 150, 0), 0);
    EXPECT_EQ(sample_bank.count, 1);
    // The same pointer and the same heap size show that a failed load neither replaced the table
    // nor kept the sample's bytes.
    EXPECT_EQ(sample_bank.samples, table);
    EXPECT_EQ(pc::crt::heap_used(), heap);
    EXPECT_EQ(sample_bank_play("gun"), 1);
    EXPECT_EQ(sample_bank_load("empty.sb", 31, 150, 0), 1);
    EXPECT_EQ(sample_bank_play("empty"), 1) << "a sample of no bytes plays silence";
}

}  // namespace
}  // namespace dovrake
