/*
 * Ties a frame counter and a few periodic callbacks to the display's retrace. detect_vbl decides
 * from measured frames whether the timer may be used; Init_vbl_manager measures once more and
 * hooks IRQ 0. From then on the handler waits out the last ticks before a retrace, rearms the
 * timer and does the frame's work, while wait_vbl sleeps until the counter moves. Without the
 * manager wait_vbl polls the retrace and does that work itself.
 */
#include "zr/lib/vbl.h"

#include "pc/int_math.h"
#include "pc/program.h"
#include "zr/lib/memory.h"
#include "zr/lib/system_info.h"

namespace zr {

VblState vbl;

namespace {

constexpr std::uint16_t input_status = 0x3DA;  // bit 3: vertical retrace
constexpr std::uint8_t retrace_bit = 0x08;
// At 1,193,182 ticks a second these limits mean about 119 and 48 frames a second.
constexpr std::uint32_t min_period = 10000;
constexpr std::uint32_t max_period = 25000;
// The timer fires this many ticks before the retrace it waits for.
constexpr std::uint32_t lead_ticks = 256;

void load_channel0(std::uint16_t count) {
    pc::outp(0x43, 0x34);  // channel 0, low then high byte, mode 2
    pc::outp(0x40, static_cast<std::uint8_t>(count));
    pc::outp(0x40, static_cast<std::uint8_t>(count >> 8));
}

void frame_step() {
    // A pause holds back the counter alone; the timed callbacks go on.
    if (*vbl.pause_flag == 0) ++vbl.frame_counter;
    for (int i = 0; i < vbl.timer_count; ++i) {
        VblTimer& t = vbl.timers[i];
        t.accumulator += vbl.frame_period;
        // One subtraction a frame, so a callback runs at most once per frame. The remainder is
        // carried over, which keeps a period of one and a half frames right on average.
        if (t.accumulator >= t.period) {
            t.accumulator -= t.period;
            t.callback();
        }
    }
}

// IRQ 0 while the manager is installed. The BIOS clock is not called: it
// stands still while the game runs.
void vbl_irq_handler(pc::Regs&) {
    load_channel0(0xFFFF);  // no second interrupt while it waits
    wait_retrace_start();
    // Counted from the retrace start just seen: a period of 17,024 gives a reload of 16,768, so
    // the next interrupt comes 256 ticks early again.
    load_channel0(pc::u16(vbl.reload));
    ++vbl.interrupt_count;
    frame_step();
    pc::outp(0x20, 0x20);
}

bool in_retrace() {
    ++vbl.spin_counter;
    return pc::inp(input_status) & retrace_bit;
}

}  // namespace

void wait_retrace_start() {
    // A retrace already under way is waited out first, so the return marks a start and not a point
    // inside one.
    while (in_retrace()) {
    }
    while (!in_retrace()) {
    }
}

std::uint32_t measure_frame_period() {
    bool flags = pc::save_flags();
    pc::cli();
    std::uint8_t cmos_index = pc::inp(0x70);
    pc::outp(0x70, cmos_index | 0x80);  // no NMI while timing
    std::uint8_t master_mask = pc::inp(0x21);
    std::uint8_t slave_mask = pc::inp(0xA1);
    pc::outp(0x21, 0xFF);
    pc::outp(0xA1, 0xFF);

    wait_retrace_start();
    wait_retrace_start();
    // The counter runs down from here, so the ticks passed are 65,536 less the latched value. It
    // is left at this count, which would upset a running manager's timing.
    load_channel0(0);  // 65,536
    // A short pause (an empty loop of 1000 passes) with the counter running,
    // before the next retrace start ends the count. Only ports and halts
    // take machine time, so here the loop costs none.
    volatile std::uint32_t passes = 0;
    while (passes < 1000) passes = passes + 1;
    wait_retrace_start();
    pc::outp(0x43, 0x00);  // latch channel 0
    std::uint32_t count = pc::inp(0x40);
    count |= std::uint32_t(pc::inp(0x40)) << 8;

    pc::outp(0x21, master_mask);
    pc::outp(0xA1, slave_mask);
    pc::outp(0x70, cmos_index);
    pc::restore_flags(flags);
    return 0x10000 - count;
}

bool frame_periods_stable(const std::uint32_t (&periods)[5]) {
    std::uint32_t sum = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t p = periods[i];
        if (p < min_period || p > max_period) return false;
        if (i > 0) {
            std::uint32_t q = periods[i - 1];
            if ((p > q ? p - q : q - p) >= 512) return false;
        }
        sum += p;
    }
    std::uint32_t average = sum / 4;
    std::uint32_t fifth = periods[4];
    std::uint32_t diff = fifth > average ? fifth - average : average - fifth;
    // The fifth may lie up to 127 ticks from the average.
    return diff * 4 < 512;
}

std::int16_t detect_vbl() {
    vbl.compatible = 0;
    if (system_info.windows_present == -1) return 0;
    std::uint32_t periods[5];
    for (auto& p : periods) p = measure_frame_period();
    if (!frame_periods_stable(periods)) return 0;
    vbl.compatible = -1;
    return -1;
}

bool vbl_manager_installed() { return vbl.record.installed == -1; }

LibErrorCode Init_vbl_manager(std::uint32_t mode) {
    if (mode == 0) {
        // Mode 0 asks for the mode of the last installation; with none stored there is nothing to
        // do.
        if (vbl.mode == 0) return err::none;
        mode = vbl.mode;
    }
    if (vbl.compatible != -1 || vbl_manager_installed()) return err::none;
    std::uint32_t period = measure_frame_period();
    if (period < min_period || period > max_period) {
        vbl.compatible = 0;
        return err::none;
    }
    vbl.mode = mode;
    vbl.frame_period = period;
    IrqHandlerRecord& r = vbl.record;
    r.vector = static_cast<std::uint8_t>(system_info.pic_master_base);
    r.pic_line = 8;
    r.flags = mode;
    set_irq_handler(r, vbl_irq_handler);
    prepare_irq_handler(r, Remove_vbl_manager);
    vbl.reload = period - lead_ticks;
    clear_vbl_timers();
    // The first wait therefore returns 2. The two waits at the end use up this start value and
    // leave the counter at 0.
    vbl.frame_counter = 1;
    vbl.interrupt_count = 1;

    // Interrupts stay off until both the handler and its first count are in place.
    pc::cli();
    install_irq_handler(r);
    set_pit_count(0xFFFF);
    pc::sti();

    if (memory.bmem_error != err::none) return err::vbl_real_mode;
    wait_vbl(0);
    wait_vbl(0);
    return err::none;
}

void Remove_vbl_manager() {
    pc::cli();
    remove_irq_handler(vbl.record);
    set_pit_count(0);  // 65,536: the BIOS rate
    pc::sti();
    // The mode and the verdict in compatible are kept, so Init_vbl_manager(0) can install again.
    vbl.frame_period = 0xFFFF;
    vbl.reload = 0xFFFF;
}

std::uint16_t wait_vbl(std::uint32_t flags) {
    // Noted before the hooks run, so a frame that passes during them ends the wait at once.
    std::int16_t noted = vbl.frame_counter;
    if (flags & 1) {
        vbl.hooks[0]();
        vbl.hooks[1]();
    }
    if (flags & 2) vbl.hooks[2]();
    if (flags & 4) vbl.hooks[3]();
    vbl.spin_counter = 0;
    if (vbl_manager_installed()) {
        while (vbl.frame_counter == noted) {
            ++vbl.spin_counter;
            if (*vbl.real_mode_frames != 0) {
                ++vbl.frame_counter;
                *vbl.real_mode_frames = 0;
            } else {
                pc::halt();
            }
        }
    } else {
        wait_retrace_start();
        frame_step();
    }
    vbl.last_frame_count = pc::u16(vbl.frame_counter);
    vbl.frame_counter = 0;
    return vbl.last_frame_count;
}

void add_vbl_timer(TimerCallback callback, std::uint32_t period) {
    if (vbl.timer_count >= max_vbl_timers) return;
    vbl.timers[vbl.timer_count++] = VblTimer{callback, period, 0};
}

void clear_vbl_timers() { vbl.timer_count = 0; }

void set_pit_count(std::uint16_t count) {
    // The handler loads the same channel, so it must not come between the bytes. Restoring the
    // flags keeps interrupts off for a caller that had them off.
    bool flags = pc::save_flags();
    pc::cli();
    load_channel0(count);
    pc::restore_flags(flags);
}

std::uint32_t frame_time_percent() {
    pc::outp(0x43, 0x00);
    std::uint16_t count = pc::inp(0x40);
    count = pc::u16(count | pc::inp(0x40) << 8);
    // The counter runs down, so a higher value than before means one reload in between: from 3000
    // to 15,000 with a reload of 16,768 is 4768 ticks, or 28 percent.
    std::uint32_t elapsed = vbl.previous_count >= count ? std::uint32_t(vbl.previous_count - count)
                                                        : std::uint32_t(vbl.previous_count) + vbl.reload - count;
    vbl.previous_count = count;
    return elapsed * 100 / frame_time_ticks;
}

}  // namespace zr
