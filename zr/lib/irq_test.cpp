/*
 * Checks IrqHandlerRecord through its whole life: prepared, installed, removed and, at program
 * exit, removed by the exit list. The tests program the two controllers' mask ports, hook spare
 * vectors or the vector of IRQ 5, fire them with int86 or raise_irq, and compare masks, hit counts
 * and record fields. Every record must be prepared before it is installed, because removal puts
 * back what preparation saved.
 */
#include <gtest/gtest.h>

#include "pc/crt/crt.h"
#include "zr/lib/irq.h"
#include "zr/lib/memory.h"
#include "zr/lib/test_machine.h"

namespace zr {
namespace {

int removals = 0;
IrqHandlerRecord* removal_record = nullptr;
// The exit list calls routines without arguments, so the record reaches this one through
// removal_record. A direct remove_irq_handler call does not pass here, so removals counts
// exit-list runs alone.
void count_removal() {
    ++removals;
    if (removal_record) remove_irq_handler(*removal_record);
}

struct IrqTest : LibTest {
    void SetUp() override {
        LibTest::SetUp();
        removals = 0;
        removal_record = nullptr;
    }
    // The handler keeps the hits pointer, so the counter must outlive every interrupt that can
    // still reach this record. The record is returned before preparation, when no vector has been
    // changed yet.
    static IrqHandlerRecord record(std::uint8_t vector, std::uint8_t line, std::uint32_t flags, int* hits) {
        IrqHandlerRecord r;
        r.vector = vector;
        r.pic_line = line;
        r.flags = flags;
        set_irq_handler(r, [hits](pc::Regs&) { ++*hits; });
        return r;
    }
    // Runs the program's exit list as the run-time's exit does.
    static void run_exit_list() {
        // The exit ends in a ProgramExit exception; swallowing it here lets the test go on and
        // look at what the exit list did.
        try {
            pc::crt::exit(0);
        } catch (const pc::ProgramExit&) {
        }
    }
};

TEST_F(IrqTest, RemovalRestoresOnlyTheLinesOwnMaskBit) {
    struct Case {
        const char* what;
        std::uint8_t line;
        std::uint8_t master, slave;            // masks before preparation
        std::uint8_t master_later, slave_later;  // others' changes while installed
    };
    // The masks cover both controllers, with the line's own bit set and clear beforehand. The
    // later values change other lines, which removal must not undo.
    const Case cases[] = {
        {"IRQ 0, was unmasked", 8, 0xB8, 0xFF, 0x00, 0xFF},
        {"IRQ 1, was masked", 9, 0x02, 0xFF, 0xF0, 0xFF},
        {"IRQ 5, masked, others change", 13, 0x20, 0x00, 0x81, 0x00},
        {"IRQ 10, was masked", 18, 0xFB, 0x04, 0xFB, 0x00},
        {"IRQ 15, was unmasked", 23, 0xFB, 0x7F, 0x00, 0x0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::outp(0x21, c.master);
        pc::outp(0xA1, c.slave);
        int hits = 0;
        IrqHandlerRecord r = record(0x60, c.line, irq_hook::dos, &hits);
        ASSERT_EQ(prepare_irq_handler(r, nullptr), &r);
        ASSERT_EQ(install_irq_handler(r), 0);
        std::uint16_t port = c.line < 16 ? 0x21 : 0xA1;
        std::uint8_t bit = static_cast<std::uint8_t>(1u << (c.line & 7));
        EXPECT_EQ(pc::inp(port) & bit, 0) << "installing unmasks the line";

        // Other lines change while the handler is in.
        std::uint8_t others = static_cast<std::uint8_t>((c.line < 16 ? c.master_later : c.slave_later) & ~bit);
        pc::outp(port, static_cast<std::uint8_t>((pc::inp(port) & bit) | others));
        remove_irq_handler(r);
        std::uint8_t before = c.line < 16 ? c.master : c.slave;
        // For IRQ 5 the mask was 20h and the others became 81h, so removal must leave A1h: the
        // later changes plus the line's old bit. Writing the whole saved mask back would give 20h
        // and lose them.
        EXPECT_EQ(pc::inp(port), static_cast<std::uint8_t>(others | (before & bit)));
        EXPECT_EQ(r.installed, 1);
        EXPECT_EQ(r.prepared, 1);
    }
}

TEST_F(IrqTest, LineCodesOutsideTheControllersLeaveThemAlone) {
    // These values lie on both sides of the valid range 8-23, with 7 and 24 right at its edges.
    for (std::uint8_t line : {0, 7, 24, 255}) {
        SCOPED_TRACE(int(line));
        pc::outp(0x21, 0x5A);
        pc::outp(0xA1, 0xA5);
        int hits = 0;
        auto old = pc::get_vector(0x61);
        IrqHandlerRecord r = record(0x61, line, irq_hook::dpmi, &hits);
        prepare_irq_handler(r, nullptr);
        install_irq_handler(r);
        pc::Regs regs;
        // A software interrupt goes straight to the vector, so the handler can be tried without
        // any controller line.
        pc::int86(0x61, regs);
        EXPECT_EQ(hits, 1);
        remove_irq_handler(r);
        pc::int86(0x61, regs);
        EXPECT_EQ(hits, 1);
        EXPECT_EQ(static_cast<bool>(pc::get_vector(0x61)), static_cast<bool>(old));
        EXPECT_EQ(pc::inp(0x21), 0x5A);
        EXPECT_EQ(pc::inp(0xA1), 0xA5);
    }
}

TEST_F(IrqTest, TheHandlerServesItsLineUntilRemovedAndTheOldOneServesAfter) {
    int ours = 0, old_hits = 0;
    pc::set_vector(0x0D, [&](pc::Regs&) {
        ++old_hits;
        // The end-of-interrupt command: without it the controller would hold back the second IRQ 5
        // of this test.
        pc::outp(0x20, 0x20);
    });
    IrqHandlerRecord r;
    r.vector = 0x0D;  // IRQ 5
    r.pic_line = 13;
    r.flags = irq_hook::dos;
    set_irq_handler(r, [&](pc::Regs&) {
        ++ours;
        pc::outp(0x20, 0x20);
    });
    prepare_irq_handler(r, nullptr);
    install_irq_handler(r);
    pc::raise_irq(5);
    pc::poll();
    EXPECT_EQ(ours, 1);
    // After this the first handler must answer again, which shows that the saved vector was put
    // back and not just the mask.
    remove_irq_handler(r);
    // The line was masked before: unmask it to see who answers now.
    pc::outp(0x21, pc::inp(0x21) & ~0x20);
    pc::raise_irq(5);
    pc::poll();
    EXPECT_EQ(ours, 1);
    EXPECT_EQ(old_hits, 1);
}

TEST_F(IrqTest, ASecondInstallIsRefusedAndRemovalOfAnUnpreparedRecordDoesNothing) {
    int hits = 0;
    IrqHandlerRecord r = record(0x62, 0, irq_hook::dos, &hits);
    // Nothing has been saved yet, so a removal that went ahead would write zeros as the vector.
    // Both state fields must stay 0 and not turn to 1.
    remove_irq_handler(r);
    EXPECT_EQ(r.prepared, 0);
    EXPECT_EQ(r.installed, 0);
    prepare_irq_handler(r, nullptr);
    EXPECT_EQ(prepare_irq_handler(r, nullptr), nullptr);
    EXPECT_EQ(install_irq_handler(r), 0);
    EXPECT_EQ(install_irq_handler(r), -1);
    remove_irq_handler(r);
    // Removed, it can be prepared and installed again.
    EXPECT_EQ(prepare_irq_handler(r, nullptr), &r);
    EXPECT_EQ(install_irq_handler(r), 0);
}

TEST_F(IrqTest, TheRemovalRoutineIsRegisteredOnceAndRunsAtExit) {
    int hits = 0;
    IrqHandlerRecord r = record(0x63, 9, irq_hook::dos, &hits);
    removal_record = &r;
    // exit_registered stays -1 across removals, so four preparations in all add the routine once.
    // The last round leaves the handler installed, giving the exit list something to remove.
    for (int round = 0; round < 3; ++round) {
        prepare_irq_handler(r, count_removal);
        install_irq_handler(r);
        remove_irq_handler(r);
    }
    prepare_irq_handler(r, count_removal);
    install_irq_handler(r);
    EXPECT_EQ(r.exit_registered, -1);
    run_exit_list();
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(r.installed, 1);
}

TEST_F(IrqTest, TheRealModeTemplateIsRefusedAndTheProtectedModeHandlerStays) {
    int hits = 0;
    IrqHandlerRecord r = record(0x64, 0, irq_hook::dos | irq_hook::real_mode_template, &hits);
    prepare_irq_handler(r, nullptr);
    // Failing to place the real-mode copy does not fail the installation: the result is still 0,
    // and the refusal shows in memory.bmem_error alone.
    EXPECT_EQ(install_irq_handler(r), 0);
    EXPECT_EQ(memory.bmem_error, err::bmem_reserve);
    EXPECT_EQ(r.copy_selector, 0u);
    EXPECT_EQ(r.data_area, 0u);
    pc::Regs regs;
    pc::int86(0x64, regs);
    EXPECT_EQ(hits, 1);
    remove_irq_handler(r);

    IrqHandlerRecord plain = record(0x65, 0, irq_hook::dos, &hits);
    prepare_irq_handler(plain, nullptr);
    install_irq_handler(plain);
    // A record without the template flag ends with the error at zero, so the earlier refusal does
    // not stick to later installations.
    EXPECT_EQ(memory.bmem_error, 0u);
}

}  // namespace
}  // namespace zr
