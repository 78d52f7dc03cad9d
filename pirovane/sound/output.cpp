/*
 * Keeps a DMA transfer running from the mixer's ring to the sound card. dig_start opens the card,
 * hooks its interrupt and the timer tick, obtains a ring that DMA can reach and starts the
 * transfer; some cards take their own start routine instead. After that dig_card_isr acknowledges
 * blocks and restarts the transfer where the DMA does not reload itself, while dig_tick_hook
 * drives mix_pump. dig_stop has to come before dig_release, because release clears the VDS flag by
 * which stop turns DMA translation back on.
 */
#include "pirovane/sound/output.h"

#include <cstring>

#include "pirovane/pending.h"
#include "pirovane/platform/dpmi.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/platform/timer.h"
#include "pirovane/sound/digital_cards.h"
#include "pirovane/sound/library.h"
#include "pirovane/sound/mixer.h"
#include "pirovane/sound/pit_tick.h"
#include "pirovane/sound/sound_state.h"

namespace pirovane {

namespace {

constexpr std::uint32_t dig_rate_hz = 22050;
constexpr std::uint32_t code_bytes = 0x400;
constexpr std::uint8_t tick_vector = 0x1C;
// The BIOS tick count starts again from 0 at midnight after this many ticks.
constexpr std::uint32_t one_day_ticks = 1573040;

// The mixer's private stack, locked with the rest of the interrupt path.
std::uint8_t pump_stack[1024];

// A real-mode stub: INT 1Fh, IRET for the card's IRQ above 7, then the
// Pro Audio Spectrum's interrupt-66h entry with its two far pointers. It is
// copied into DOS memory as the real-mode side of the vectors, but the
// machine delivers every IRQ to the protected-mode vectors, so it is never
// entered.
const std::uint8_t stub_code[30] = {0xCD, 0x1F, 0xCF, 0x0B, 0xF6, 0x75, 0x07, 0x2E, 0xFF, 0x1E, 0x16, 0x00,
                                    0xEB, 0x05, 0x2E, 0xFF, 0x1E, 0x1A, 0x00, 0xCF, 0x90, 0x90};

// Indexed by DMA channel. The PC's page registers do not follow channel order, and valid_wiring
// keeps the index within 0..7.
const std::uint8_t page_port[8] = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};

DigitalOutputState& D() { return snd.dig; }
SoundSettings& S() { return snd.settings; }
bool out16() { return S().digital_16bit != 0; }
int irq_line() { return S().snd_irq == 2 ? 9 : S().snd_irq; }

struct DmaPorts {
    std::uint16_t mask, mode, flip_flop, address, count;
};
// The second controller's registers lie two ports apart: channel 5 has its address at 0xC4 and its
// count at 0xC6, while channel 1 uses ports 2 and 3.
DmaPorts dma_ports(int ch) {
    if (ch < 4) return {0x0A, 0x0B, 0x0C, std::uint16_t(2 * ch), std::uint16_t(2 * ch + 1)};
    const auto address = std::uint16_t(0xC0 + 4 * (ch - 4));
    return {0xD4, 0xD6, 0xD8, address, std::uint16_t(address + 2)};
}

// DOS memory through DPMI 0100h: the segment, and the selector that frees it.
bool dos_block(std::uint32_t bytes, std::uint16_t& segment, std::uint16_t& selector) {
    // Rounds up to whole 16-byte paragraphs, so 48 bytes take 3. The 64-bit sum cannot overflow,
    // and the next line refuses what does not fit the 16-bit register.
    const std::uint32_t paragraphs = (std::uint64_t(bytes) + 15) / 16;
    if (paragraphs > 0xFFFF) return false;
    pc::Regs r;
    r.a.x(0x0100);
    r.b.x(std::uint16_t(paragraphs));
    pc::int86(0x31, r);
    if (r.cf) return false;
    segment = r.a.x();
    selector = r.d.x();
    return true;
}

void dos_block_free(std::uint16_t selector) {
    pc::Regs r;
    r.a.x(0x0101);
    r.d.x(selector);
    pc::int86(0x31, r);
}

void vector_save(std::uint8_t n, std::uint16_t& selector, std::uint32_t& offset) {
    pc::Regs r;
    r.a.h(0x35);
    r.a.l(n);
    pc::int86(0x21, r);
    selector = r.es;
    offset = r.b.e;
}

void vector_set(std::uint8_t n, std::uint16_t selector, std::uint32_t offset) {
    pc::Regs r;
    r.a.h(0x25);
    r.a.l(n);
    r.ds = selector;
    r.d.e = offset;
    pc::int86(0x21, r);
}

std::uint32_t realmode_vector_get(std::uint8_t n) {
    pc::Regs r;
    r.a.x(0x0200);
    r.b.l(n);
    pc::int86(0x31, r);
    // Packs segment and offset into one value, segment on top, as realmode_vector_set expects it.
    return std::uint32_t(r.c.x()) << 16 | r.d.x();
}

void realmode_vector_set(std::uint8_t n, std::uint32_t seg_off) {
    pc::Regs r;
    r.a.x(0x0201);
    r.b.l(n);
    r.c.x(std::uint16_t(seg_off >> 16));
    r.d.x(std::uint16_t(seg_off));
    pc::int86(0x31, r);
}

// ---- memory the interrupt path reaches ----
struct Region {
    // Null marks a region given by its linear address; lock_one chooses the call by this.
    const void* address;
    std::uint32_t linear;
    std::uint32_t size;
};
int region_count() { return 6; }
// False means the region does not exist. Locking and unlocking both skip it, so they walk the same
// sequence as long as the VDS descriptor does not appear or vanish in between.
bool region(int i, Region& out) {
    switch (i) {
    case 0:
        if (!D().vds_descriptor) return false;
        out = {nullptr, D().vds_descriptor, 48};
        return true;
    case 1: out = {nullptr, std::uint32_t(D().rm_stub_segment) * 16, sizeof stub_code}; return true;
    case 2: out = {reinterpret_cast<const void*>(&dig_card_isr), 0, code_bytes}; return true;
    case 3: out = {reinterpret_cast<const void*>(&mix_pump), 0, code_bytes}; return true;
    case 4: out = {&snd.mix, 0, sizeof snd.mix}; return true;
    default: out = {pump_stack, 0, sizeof pump_stack}; return true;
    }
}
int lock_one(const Region& r, bool unlock) {
    if (r.address) return unlock ? snd_mem_unlock(r.address, r.size) : snd_mem_lock(r.address, r.size);
    return unlock ? snd_mem_unlock(r.linear, r.size) : snd_mem_lock(r.linear, r.size);
}
void interrupt_memory_unlock() {
    int done = 0;
    // Stops after as many regions as were locked, so it also serves to undo a lock that failed
    // half way.
    for (int i = 0; i < region_count() && done < D().locked_regions; ++i) {
        Region r;
        if (!region(i, r)) continue;
        lock_one(r, true);
        ++done;
    }
    D().locked_regions = 0;
    D().memory_locked = false;
}
bool interrupt_memory_lock() {
    for (int i = 0; i < region_count(); ++i) {
        Region r;
        if (!region(i, r)) continue;
        if (!lock_one(r, false)) {
            interrupt_memory_unlock();
            return false;
        }
        ++D().locked_regions;
    }
    D().memory_locked = true;
    return true;
}

// ---- the timer-tick hook ----
pc::Vector previous_tick;

void tick_hook_install() {
    // Installing twice would save this hook as its own predecessor, and chaining would then call
    // itself without end.
    if (D().tick_hook_installed) return;
    vector_save(tick_vector, D().previous_tick_selector, D().previous_tick_offset);
    previous_tick = pc::get_vector(tick_vector);
    D().previous_tick_saved = true;
    const pc::dpmi::FarHandler self = pc::dpmi::far_handler(dig_tick_hook);
    vector_set(tick_vector, self.selector, self.offset);
    D().tick_hook_installed = true;
}

void tick_hook_remove() {
    if (!D().tick_hook_installed) return;
    if (D().previous_tick_saved) vector_set(tick_vector, D().previous_tick_selector, D().previous_tick_offset);
    previous_tick = nullptr;
    D().tick_hook_installed = false;
}

// ---- the ring ----
std::uint32_t page_limit() {
    const int a = S().snd_dma, b = S().snd_dma16;
    // A byte-wide DMA channel cannot cross a 64 KB boundary and a word-wide one cannot cross 128
    // KB. The larger limit holds only if both configured channels are word-wide or the second is
    // unused.
    return a >= 4 && (b == 0 || b >= 4) ? 0x20000 : 0x10000;
}
// Compares the pages of the first and last byte: with a 64 KB limit, 0x2000 bytes at 0x1F000 end
// at 0x20FFF and so cross.
bool crosses(std::uint32_t start, std::uint32_t size) {
    const std::uint32_t limit = page_limit();
    return start / limit != (start + size - 1) / limit;
}
std::uint32_t page_start_after(std::uint32_t start) {
    const std::uint32_t limit = page_limit();
    return (start / limit + 1) * limit;
}

// The ring's physical address is programmed into the DMA controller as it is, so the memory
// manager must not translate it again.
void translation(int channel, bool enable) {
    pc::Regs r;
    r.a.x(enable ? 0x810C : 0x810B);
    r.b.x(std::uint16_t(channel));
    r.d.x(0);
    pc::int86(0x4B, r);
}
void translation_all(bool enable) {
    translation(S().snd_dma, enable);
    if (S().snd_dma16) translation(S().snd_dma16, enable);
}

// Locks through VDS: the physical address (0 when not contiguous, with the
// contiguous length in *contiguous).
std::uint32_t vds_lock(std::uint32_t linear, std::uint32_t size, std::uint32_t* contiguous, bool unlock = false) {
    const std::uint32_t desc = D().vds_descriptor;
    pc::VdsDescriptor d;
    d.size = size;
    d.offset = linear & 0xF;
    // The address is split into segment and offset, which reaches the low megabyte where the DOS
    // blocks lie.
    d.segment = std::uint16_t(linear >> 4);
    d.buffer_id = 0;
    d.physical = 0;
    std::uint8_t bytes[16];
    pc::record_write(pc::vds_descriptor_codec(), d, bytes);
    // The descriptor goes through DOS memory because the service is called in real mode and finds
    // it through ES:DI.
    pc::mem_write(desc, bytes, sizeof bytes);
    pc::dpmi::RealModeCall rm{};
    rm.eax = unlock ? 0x8104 : 0x8103;
    rm.es = std::uint16_t(desc >> 4);
    rm.edi = desc & 0xF;
    rm.edx = 0;
    dpmi_realmode_int(0x4B, rm);
    pc::mem_read(desc, bytes, sizeof bytes);
    pc::record_read(pc::vds_descriptor_codec(), d, bytes);
    // Carry reports failure, and the size field then tells how much would have been contiguous.
    if (rm.flags & 1) {
        if (contiguous) *contiguous = d.size;
        return 0;
    }
    return d.physical;
}

struct Ring {
    std::uint16_t selector = 0;
    std::uint32_t linear = 0, phys = 0;
};

bool ring_from_vds(std::uint32_t s, Ring& out) {
    // Bit 5 of the BIOS byte at 40:7B tells whether VDS is present.
    if (S().no_vds || S().under_os2 || !(pc::mem_read8(pc::bda + 0x7B) & 0x20) || !D().vds_descriptor) return false;
    translation_all(false);
    std::uint16_t tried[10] = {};
    int tries = 0;
    bool found = false;
    for (; tries < 10 && !found;) {
        std::uint16_t segment = 0, selector = 0;
        // Twice the size leaves room to move past a DMA boundary, and 4096 more to align to a
        // page: a ring of 65536 asks for 135168 bytes.
        if (!dos_block(2 * s + 4096, segment, selector)) break;
        tried[tries++] = selector;
        std::uint32_t linear = (std::uint32_t(segment) * 16 + 4095) & ~4095u;
        std::uint32_t contiguous = 0;
        std::uint32_t locked = 2 * s;
        std::uint32_t phys = vds_lock(linear, locked, &contiguous);
        // DMA on this bus reaches the first 16 MB and no further.
        if (phys >= 0x1000000) {
            vds_lock(linear, locked, nullptr, true);
            continue;
        }
        if (phys == 0) {
            // A second try with just the contiguous part makes sense if that part can still hold
            // the ring.
            if (contiguous < s) continue;
            locked = contiguous;
            phys = vds_lock(linear, locked, &contiguous);
            if (phys == 0) continue;
            if (phys >= 0x1000000) {
                vds_lock(linear, locked, nullptr, true);
                continue;
            }
        }
        if (crosses(phys, s)) {
            // With a 64 KB limit, a ring of 0x8000 bytes at 0x1C000 moves by 0x4000 to 0x20000,
            // which needs 0xC000 locked bytes. The linear and physical addresses must move
            // together.
            const std::uint32_t move = page_start_after(phys) - phys;
            if (locked < move + s) {
                vds_lock(linear, locked, nullptr, true);
                continue;
            }
            linear += move;
            phys += move;
        }
        out = {selector, linear, phys};
        --tries;  // the block kept
        found = true;
    }
    // Rejected blocks are held until now so that DOS had to offer different memory on each try.
    for (int i = 0; i < tries; ++i) dos_block_free(tried[i]);
    if (found) D().ring_vds_locked = 1;
    return found;
}

bool ring_from_dos(std::uint32_t s, Ring& out) {
    std::uint16_t segment = 0, selector = 0;
    if (!dos_block(2 * s + 4096, segment, selector)) return false;
    std::uint32_t linear = (std::uint32_t(segment) * 16 + 4095) & ~4095u;
    // A crossing ring moves by less than its own size, so it still fits in the doubled block.
    if (crosses(linear, s)) linear = page_start_after(linear);
    if (!snd_mem_lock(linear, s)) {
        dos_block_free(selector);
        return false;
    }
    // Without VDS the linear address also serves as the physical one.
    out = {selector, linear, linear};
    return true;
}

bool ring_get() {
    if (D().ring_selector) {
        // A ring kept from an earlier start is used again, but dig_stop has turned translation
        // back on in the meantime.
        if (D().ring_vds_locked) translation_all(false);
        return true;
    }
    const bool rap = S().digital_rap10;
    const std::uint32_t sizes[3] = {rap ? 65536u : ring_sizes[0], ring_sizes[1], ring_sizes[2]};
    const int first = S().under_os2 ? 1 : 0;
    Ring ring;
    std::uint32_t size = 0;
    // Tries all sizes through VDS before falling back to plain DOS memory, so a smaller VDS ring
    // wins over a larger plain one.
    for (int i = first; i < 3 && !size; ++i)
        if (ring_from_vds(sizes[i], ring)) size = sizes[i];
    for (int i = first; i < 3 && !size; ++i)
        if (ring_from_dos(sizes[i], ring)) size = sizes[i];
    if (!size) return false;
    D().ring_selector = ring.selector;
    D().ring_phys = ring.phys;
    snd.mix.ring = ring.linear;
    snd.mix.ring_size = size;
    return true;
}

void ring_fill(std::uint8_t value) {
    if (!snd.mix.ring_size) return;
    // In rap10 stereo the right buffer follows the left, so both are filled together.
    const std::uint32_t bytes = S().digital_rap10 && D().out_stereo ? 2 * snd.mix.ring_size : snd.mix.ring_size;
    pc::mem_fill(snd.mix.ring, value, bytes);
}

// ---- card dispatch ----
void card_set_rate(std::uint32_t rate) {
    if (S().digital_pas16) pas_set_rate(rate);
    else sb_set_rate(rate);
    // The rate and tune last applied are remembered so that a restart reprograms the card only
    // when one of them has changed.
    D().dig_rate = rate;
    D().dig_tune_applied = S().snd_tune;
}

void card_start() {
    if (S().digital_pas16) pas_start();
    else sb_start();
}

void card_stop() {
    if (S().digital_pas16) pas_stop();
    else sb_stop();
}

void card_close() {
    if (!S().digital_pas16) sb_close();
}

bool valid_wiring() {
    const SoundSettings& s = S();
    return s.snd_dma <= 7 && s.snd_dma16 <= 7 && s.snd_irq >= 2 && s.snd_irq <= 15;
}

// Gives the card's version, or 0 when nothing was found or a step failed. The two DOS blocks are
// allocated once and stay for later openings, as closing does not free them.
std::uint16_t dig_driver_open() {
    D().dig_silence = out16() ? 0 : 0x80808080u;
    std::uint16_t version = 0;
    if (S().digital_soundscape || S().digital_wss) version = wss_codec_open();
    else if (S().digital_pas16) version = pas_detect();
    else version = sb_detect();
    if (!version) return 0;
    // A channel or line the PC does not have, from the file or the card's
    // driver, would index past the port tables and vectors.
    if (!valid_wiring()) {
        card_close();
        return 0;
    }
    if (!D().rm_stub_segment) {
        std::uint16_t segment = 0, selector = 0;
        if (dos_block(32, segment, selector)) {
            D().rm_stub_segment = segment;
            pc::mem_write(std::uint32_t(segment) * 16, stub_code, sizeof stub_code);
        }
    }
    if (S().digital_pas16) pas_int66_setup();
    if (!D().vds_descriptor) {
        std::uint16_t segment = 0, selector = 0;
        if (dos_block(48, segment, selector)) D().vds_descriptor = std::uint32_t(segment) * 16;
    }
    // Memory is locked before any vector points at it, since a page fault inside an interrupt
    // handler could not be served.
    if (!interrupt_memory_lock()) {
        card_close();
        return 0;
    }
    D().dig_running = 0;
    // No real rate is 0, so the first dig_output_start has to program the card.
    D().dig_rate = 0;
    D().dig_keep_running = 0;
    // Lies past the end of any ring, so the pump finds no old stretch to silence.
    snd.mix.ring_mixed_to = 0xFFFFFFFFu;

    tick_hook_install();
    const int line = irq_line();
    D().dig_irq_vector = std::uint8_t(line < 8 ? line + 8 : line + 0x68);
    D().slave_line = line >= 8;
    vector_save(D().dig_irq_vector, D().previous_irq_selector, D().previous_irq_offset);
    const pc::dpmi::FarHandler self = pc::dpmi::far_handler(dig_card_isr);
    vector_set(D().dig_irq_vector, self.selector, self.offset);
    if (D().slave_line) {
        vector_set(0x1F, self.selector, self.offset);
        D().previous_rm_vector = realmode_vector_get(D().dig_irq_vector);
        realmode_vector_set(D().dig_irq_vector, std::uint32_t(D().rm_stub_segment) << 16);
    }
    D().irq_installed = true;
    const bool flags = pc::save_flags();
    pc::cli();
    if (D().slave_line) {
        D().saved_pic_slave = pc::inp(0xA1);
        // Clearing the bit lets the line through. This comes after the vector is set, so no
        // interrupt can reach the old handler by way of this unmasking.
        pc::outp(0xA1, std::uint8_t(D().saved_pic_slave & ~(1 << (line - 8))));
    } else {
        D().saved_pic_master = pc::inp(0x21);
        pc::outp(0x21, std::uint8_t(D().saved_pic_master & ~(1 << line)));
    }
    pc::restore_flags(flags);
    return version;
}

void dig_driver_close() {
    // The card is silenced first, while its interrupt handler is still in place.
    card_stop();
    card_close();
    const bool flags = pc::save_flags();
    pc::cli();
    if (D().irq_installed) {
        const int line = irq_line();
        if (D().slave_line) {
            const std::uint8_t bit = std::uint8_t(1 << (line - 8));
            // Takes just this line's bit from the saved mask; other bits may have been changed by
            // someone else since the opening and keep their present value.
            pc::outp(0xA1, std::uint8_t((pc::inp(0xA1) & ~bit) | (D().saved_pic_slave & bit)));
        } else {
            const std::uint8_t bit = std::uint8_t(1 << line);
            pc::outp(0x21, std::uint8_t((pc::inp(0x21) & ~bit) | (D().saved_pic_master & bit)));
        }
        vector_set(D().dig_irq_vector, D().previous_irq_selector, D().previous_irq_offset);
        if (D().slave_line) realmode_vector_set(D().dig_irq_vector, D().previous_rm_vector);
        D().irq_installed = false;
    }
    tick_hook_remove();
    pc::restore_flags(flags);
    // Comes after both vectors are restored, so that no interrupt enters code that is already
    // unlocked.
    interrupt_memory_unlock();
}

void bios_wait(std::uint32_t ticks) {
    // Sleeps until the next interrupt between checks, so interrupts must be on or the count never
    // moves.
    const std::uint32_t start = pc::bios_tick_count();
    while (bios_ticks_since(start) < ticks) pc::halt();
}

}  // namespace

std::uint32_t bios_ticks_since(std::uint32_t start) {
    const std::uint32_t now = pc::mem_read32(0x46C);
    // Across midnight a start of 1573000 and a count of 60 give 60 + 1573040 - 1573000 = 100
    // ticks.
    return now >= start ? now - start : now + one_day_ticks - start;
}

void dma_channel_mask(int channel, bool masked) {
    const DmaPorts p = dma_ports(channel);
    pc::outp(p.mask, std::uint8_t((channel & 3) | (masked ? 4 : 0)));
}

std::uint16_t dma_count_read() {
    const DmaPorts p = dma_ports(S().snd_dma);
    const bool flags = pc::save_flags();
    pc::cli();
    // Resets the byte pointer so that the first read gives the low byte. Interrupts stay off
    // because another access to this controller would upset the order of the two reads.
    pc::outp(p.flip_flop, 0);
    std::uint16_t low = pc::inp(p.count);
    std::uint16_t high = pc::inp(p.count);
    pc::restore_flags(flags);
    return std::uint16_t(low | high << 8);
}

std::int64_t dig_play_position() {
    // Taken before the early exits, so mix_channel_open has the edge even when no position is
    // returned.
    snd.mix.open_mixed_to = snd.mix.ring_mixed_to;
    if (!D().dig_running) return -1;
    const std::uint16_t count = dma_count_read();
    if (count == 0xFFFF) return -1;
    return std::int64_t(snd.mix.ring_size) - std::int64_t(count) * (S().snd_dma >= 4 ? 2 : 1);
}

void dig_output_start(std::uint32_t phys, std::uint32_t length, std::uint32_t rate, int stereo) {
    DigitalOutputState& d = D();
    d.transfer_phys = phys;
    d.transfer_length = length;
    d.out_stereo = stereo ? 1 : 0;
    // The transfer begins at the ring's start, so the mixed edge goes back there too.
    snd.mix.ring_mixed_to = 0;
    const bool flags = pc::save_flags();
    pc::cli();
    const int ch = S().snd_dma;
    std::uint32_t address = phys, count = length;
    if (ch >= 4) {
        // Word-wide channels take addresses and counts in words. On channel 5, 0x8000 bytes at
        // 0x20000 become address 0x10000 and 0x4000 transfers.
        address >>= 1;
        count >>= 1;
    }
    d.dig_dma_addr = address;
    // The controller counts down past zero, so it is given one less than the number of transfers.
    d.dig_dma_count = count - 1;
    if (rate != d.dig_rate || S().snd_tune != d.dig_tune_applied) card_set_rate(rate);
    const DmaPorts p = dma_ports(ch);
    // The channel is masked while it is set up, so nothing is transferred with a half-written
    // address.
    pc::outp(p.mask, std::uint8_t((ch & 3) | 4));
    // Single transfers from memory to the card; bit 4 makes the controller reload address and
    // count by itself at the end.
    pc::outp(p.mode, std::uint8_t(0x48 | (ch & 3) | (S().dma_auto_init ? 0x10 : 0)));
    const std::uint8_t page = std::uint8_t(address >> 16);
    // The address was halved above, so the page is doubled back: 0x10000 gives 1 and is written as
    // 2, the page of physical 0x20000.
    pc::outp(page_port[ch], std::uint8_t(ch >= 4 ? page << 1 : page));
    pc::outp(p.flip_flop, 0);
    pc::outp(p.address, std::uint8_t(address));
    pc::outp(p.address, std::uint8_t(address >> 8));
    pc::outp(p.count, std::uint8_t(d.dig_dma_count));
    pc::outp(p.count, std::uint8_t(d.dig_dma_count >> 8));
    card_start();
    d.dig_running = 1;
    pc::restore_flags(flags);
}

int dig_start(const char*) {
    DigitalOutputState& d = D();
    d.dig_output_started = 0;
    if (S().use_gravis) return ultrasound_digital_start();
    if (S().digital_rap10) {
        if (!ring_get()) return 0;
        ring_fill(0);
        // This path does not go through dig_driver_open, which is why it installs the tick hook
        // itself once the card has started.
        if (!rap10_digital_start()) {
            dig_release();
            return 0;
        }
        d.dig_silence = 0;
        tick_hook_install();
        d.dig_output_started = 1;
        return 1;
    }
    if (S().use_monterey) return monterey_digital_start();
    if (!dig_driver_open()) return 0;
    if (!ring_get()) {
        dig_stop();
        dig_release();
        return 0;
    }
    d.dig_output_started = 1;
    // The ring has to hold silence before the transfer begins, or the card would play whatever the
    // memory held.
    ring_fill(out16() ? 0 : 0x80);
    const bool stereo = S().digital_channels != 0;
    if (!S().digital_pas16 && !S().digital_wss && (d.dsp_version >> 8) == 3 && stereo) {
        // The Pro starts its stereo output on the right channel unless a
        // short transfer in stereo went first.
        const std::uint16_t auto_init = S().dma_auto_init;
        // The short transfer must end by itself: automatic reload is off and dig_keep_running is
        // 0, so the interrupt handler does not start it again. The 12 ticks give it about two
        // thirds of a second.
        S().dma_auto_init = 0;
        d.dig_keep_running = 0;
        dig_output_start(d.ring_phys, 2, dig_rate_hz, 1);
        bios_wait(12);
        S().dma_auto_init = auto_init;
    }
    // Set before the start, because both the pump and the interrupt handler's restart depend on
    // it.
    d.dig_keep_running = 1;
    dig_output_start(d.ring_phys, snd.mix.ring_size, dig_rate_hz, stereo);
    return 1;
}

void dig_stop() {
    DigitalOutputState& d = D();
    if (S().use_gravis) {
        tick_hook_remove();
    } else if (S().digital_rap10) {
        rap10_digital_stop();
        tick_hook_remove();
    } else if (S().use_monterey) {
        monterey_digital_stop();
    } else if (d.irq_installed || d.memory_locked) {
        dig_driver_close();
    }
    // dig_driver_close has already unlocked the memory on its own path; this covers the others.
    if (d.memory_locked) interrupt_memory_unlock();
    if (d.ring_vds_locked) translation_all(true);
    d.dig_output_started = 0;
}

void dig_release() {
    wave_list_release();
    music_buffers_release();
    DigitalOutputState& d = D();
    if (d.ring_selector) {
        // The unlock has to match the way the ring was obtained, and it needs the address and size
        // that are cleared below.
        if (d.ring_vds_locked) vds_lock(snd.mix.ring, 2 * snd.mix.ring_size, nullptr, true);
        else snd_mem_unlock(snd.mix.ring, snd.mix.ring_size);
        dos_block_free(d.ring_selector);
        d.ring_selector = 0;
        d.ring_vds_locked = 0;
        snd.mix.ring = 0;
        // A size of 0 makes the pump idle and mix_channel_open refuse new sounds.
        snd.mix.ring_size = 0;
    }
}

void dig_card_isr(pc::Regs&) {
    pc::sti();
    DigitalOutputState& d = D();
    bool own = false;
    // The card is asked only while a transfer is running; an interrupt that is not its own is
    // still acknowledged to the controller below.
    if (d.dig_running) own = S().digital_pas16 ? pas_acknowledge() : sb_acknowledge();
    if (own) {
        // With automatic reload the transfer goes on alone and just a changed tune needs work.
        // Otherwise the finished transfer is set up again from its saved address and length.
        if (S().dma_auto_init) {
            if (S().snd_tune != d.dig_tune_applied) card_set_rate(d.dig_rate);
        } else {
            dma_channel_mask(S().snd_dma, true);
            d.dig_running = 0;
            if (d.dig_keep_running) {
                d.dig_running = 1;
                dig_output_start(d.transfer_phys, d.transfer_length, d.dig_rate, d.out_stereo);
            }
        }
    }
    const int line = irq_line();
    if (line < 8) {
        pc::outp(0x20, std::uint8_t(0x60 | line));
    } else {
        pc::outp(0xA0, std::uint8_t(0x60 | (line & 7)));
        pc::outp(0x20, 0x62);
    }
}

void dig_tick_hook(pc::Regs& regs) {
    pc::sti();
    // Acknowledged before the mixing, so timer interrupts go on during a long pump; a pump started
    // by one of them stops at the nesting count.
    pc::outp(0x20, 0x60);
    const bool shared = snd.snd_timer_started || platform.timer_state.installed;
    const bool own_music = snd.timer.started && snd.timer.snd_timer_divisor == 0;
    // When no other timer code keeps the clock, one tick at the BIOS rate stands for 65536 clocks.
    if (!shared && !own_music) snd.timer.snd_pit_clock += 65536;
    mix_pump();
    if (previous_tick) {
        const bool flags = pc::save_flags();
        pc::cli();
        previous_tick(regs);
        pc::restore_flags(flags);
    }
}

}  // namespace pirovane
