/*
 * Moves data between the machine's memory and its devices the way a PC's pair of four-channel DMA
 * controllers does. The program sets address, count, mode, mask and page through the ports, which
 * read and write decode into the channel state in ch and page. Devices then call to_device or
 * from_device, and both run move, which advances that same state, so the program can watch a
 * transfer's progress by reading the ports. install_dma must have fitted the controller before
 * dma() is called.
 */
#include "pc/dma.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace pc {

namespace {
// Each channel's page register port, indexed by channel; the ports follow no regular order, hence
// the table. Channel 2 uses 0x81, which page_index turns into entry 1 of page.
constexpr int page_ports[8] = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};

// Channels 4 to 7 move 16-bit words, and their address and count registers count words.
bool word_channel(int channel) { return channel >= 4; }
}  // namespace

int Dma::page_index(int channel) { return page_ports[channel & 7] - 0x80; }

// n and the result are in the channel's units, so data must hold n * 2 bytes on a word channel.
// The result falls short of n when the channel is masked or becomes so on the way. channel must be
// 0 to 7; the two callers below mask it.
std::size_t Dma::move(int channel, std::uint8_t* data, std::size_t n, bool to_memory) {
    DmaChannel& c = ch[channel];
    if (c.masked || n == 0) return 0;
    Machine& m = machine();
    const std::uint32_t unit = word_channel(channel) ? 2 : 1;
    const std::uint8_t type = c.mode & dma_mode_type;
    // If the programmed direction doesn't match the device's, address and count still advance but
    // memory is neither read nor written.
    const bool moves = type == (to_memory ? dma_mode_write : dma_mode_read);
    const bool down = c.mode & dma_mode_decrement;
    std::size_t done = 0;
    while (done < n && !c.masked) {
        // A run that neither reaches the terminal count nor wraps the page.
        std::size_t left = std::size_t(c.count) + 1;
        // The count register holds one less than the units left. With address 0xFFF0 going up,
        // count 0x1F and 100 units wanted, left is 32 but only 16 fit before the wrap, so the run
        // is 16.
        std::size_t to_wrap = down ? std::size_t(c.address) + 1 : 0x10000 - std::size_t(c.address);
        std::size_t run = std::min({n - done, left, to_wrap});
        std::uint8_t* d = data + done * unit;
        if (!moves) {
            if (!to_memory) std::memset(d, 0xFF, run * unit);
        } else {
            // A word address shifted left by one already supplies bit 16, so the page's lowest bit
            // is dropped. Page 5 with word address 0x8000 gives 0x40000 + 0x10000 = 0x50000.
            std::uint32_t base = word_channel(channel) ? (std::uint32_t(page[page_index(channel)]) & 0xFE) << 16
                                                       : std::uint32_t(page[page_index(channel)]) << 16;
            std::uint32_t first = base + std::uint32_t(down ? c.address - (run - 1) : c.address) * unit;
            std::size_t bytes = run * unit;
            // Only an ascending run wholly inside memory can be copied in one piece; a descending
            // one reverses the order of its units.
            if (!down && first + bytes <= ram_size) {
                if (to_memory) std::memcpy(m.ram.data() + first, d, bytes);
                else std::memcpy(d, m.ram.data() + first, bytes);
            } else {
                for (std::size_t i = 0; i < run; ++i) {
                    std::uint16_t a = static_cast<std::uint16_t>(down ? c.address - i : c.address + i);
                    std::uint32_t at = base + std::uint32_t(a) * unit;
                    // The two bytes of a word stay in ascending order even when the address counts
                    // down.
                    for (std::uint32_t k = 0; k < unit; ++k) {
                        // Past the machine's memory nothing answers: reads
                        // float high and writes go nowhere.
                        if (to_memory) {
                            if (at + k < ram_size) m.ram[at + k] = d[i * unit + k];
                        } else {
                            d[i * unit + k] = at + k < ram_size ? m.ram[at + k] : 0xFF;
                        }
                    }
                }
            }
        }
        done += run;
        // The 16-bit address wraps within its page; the page register never changes here.
        c.address = static_cast<std::uint16_t>(down ? c.address - run : c.address + run);
        c.count = static_cast<std::uint16_t>(c.count - run);
        if (run == left) {  // terminal count
            c.terminal = true;
            // Auto-init reloads the registers and the loop carries on: with a base count of 3, a
            // request for 10 units can run as 4, 4 and 2, leaving the count at 1.
            if (c.mode & dma_mode_autoinit) {
                c.address = c.base_address;
                c.count = c.base_count;
            } else {
                c.masked = true;  // count reads FFFFh
            }
        }
    }
    return done;
}

std::size_t Dma::to_device(int channel, std::uint8_t* dst, std::size_t n) { return move(channel & 7, dst, n, false); }

std::size_t Dma::from_device(int channel, const std::uint8_t* src, std::size_t n) {
    // The cast only fits the shared signature: with to_memory true, move reads data and doesn't
    // write it.
    return move(channel & 7, const_cast<std::uint8_t*>(src), n, true);
}

std::uint8_t Dma::read_controller(int c, int reg) {
    if (reg < 8) {
        // Registers 0 to 7 are address and count pairs, even for address and odd for count, one
        // pair a channel.
        DmaChannel& d = ch[c * 4 + (reg >> 1)];
        std::uint16_t v = (reg & 1) ? d.count : d.address;
        // One flip-flop per controller picks the low byte, then the high, and is shared by its
        // four channels and by reads and writes. 0x1234 reads as 0x34, then 0x12.
        bool high = flip_flop[c];
        flip_flop[c] = !high;
        return static_cast<std::uint8_t>(high ? v >> 8 : v);
    }
    switch (reg) {
        case 8: {  // status: terminal counts (cleared by reading) and requests
            std::uint8_t s = 0;
            for (int i = 0; i < 4; ++i) {
                DmaChannel& d = ch[c * 4 + i];
                if (d.terminal) s |= std::uint8_t(1u << i);
                if (d.request) s |= std::uint8_t(0x10u << i);
                d.terminal = false;
            }
            return s;
        }
        case 0xD: return temp[c];
        case 0xF: {
            std::uint8_t s = 0xF0;
            for (int i = 0; i < 4; ++i)
                if (ch[c * 4 + i].masked) s |= std::uint8_t(1u << i);
            return s;
        }
        default: return 0xFF;
    }
}

void Dma::write_controller(int c, int reg, std::uint8_t v) {
    if (reg < 8) {
        DmaChannel& d = ch[c * 4 + (reg >> 1)];
        bool high = flip_flop[c];
        flip_flop[c] = !high;
        // Writing either byte sets the base and the current register alike.
        std::uint16_t& base = (reg & 1) ? d.base_count : d.base_address;
        // Only the selected half changes: writing 0x34 then 0x12 over zero gives 0x0034, then
        // 0x1234.
        base = high ? static_cast<std::uint16_t>((base & 0x00FF) | (v << 8))
                    : static_cast<std::uint16_t>((base & 0xFF00) | v);
        ((reg & 1) ? d.count : d.address) = base;
        return;
    }
    switch (reg) {
        case 8: command[c] = v; return;
        case 9: ch[c * 4 + (v & 3)].request = v & 4; return;
        // The low two bits pick the channel and bit 2 is the new state: 6 masks the controller's
        // channel 2, and 2 unmasks it.
        case 0xA: ch[c * 4 + (v & 3)].masked = v & 4; return;
        case 0xB: ch[c * 4 + (v & 3)].mode = v; return;
        // The value written is ignored. This puts the next access on the low byte, whatever was
        // read or written before.
        case 0xC: flip_flop[c] = false; return;
        // Addresses, counts and modes survive; the channels stay masked until unmasked again.
        case 0xD:  // master clear
            command[c] = 0;
            temp[c] = 0;
            flip_flop[c] = false;
            for (int i = 0; i < 4; ++i) {
                ch[c * 4 + i].masked = true;
                ch[c * 4 + i].terminal = false;
                ch[c * 4 + i].request = false;
            }
            return;
        case 0xE:
            for (int i = 0; i < 4; ++i) ch[c * 4 + i].masked = false;
            return;
        case 0xF:
            for (int i = 0; i < 4; ++i) ch[c * 4 + i].masked = v & (1u << i);
            return;
        default: return;
    }
}

std::uint8_t Dma::read(std::uint16_t port) {
    if (port >= 0x80 && port <= 0x8F) return page[port - 0x80];
    if (port <= 0x0F) return read_controller(0, port);
    // The second controller's registers lie two ports apart, so 0xD6 is register 0xB. Odd ports
    // read as 0xFF.
    if (port >= 0xC0 && port <= 0xDF && !(port & 1)) return read_controller(1, (port - 0xC0) >> 1);
    return 0xFF;
}

void Dma::write(std::uint16_t port, std::uint8_t value) {
    // What the cards fetched up to now came from the old settings.
    catch_up_devices();
    if (port >= 0x80 && port <= 0x8F) {
        page[port - 0x80] = value;
        return;
    }
    if (port <= 0x0F) return write_controller(0, port, value);
    if (port >= 0xC0 && port <= 0xDF && !(port & 1)) write_controller(1, (port - 0xC0) >> 1, value);
}

void install_dma(Machine& m) {
    Dma& d = add_device<Dma>();
    (void)m;
    // The handlers keep this pointer, so the device must stay at its address for as long as the
    // ports are mapped.
    Dma* p = &d;
    auto rd = [p](std::uint16_t port) { return p->read(port); };
    auto wr = [p](std::uint16_t port, std::uint8_t v) { p->write(port, v); };
    map_ports(0x00, 0x0F, rd, wr);
    map_ports(0x80, 0x8F, rd, wr);
    map_ports(0xC0, 0xDF, rd, wr);
}

Dma& dma() {
    Dma* d = find_device<Dma>();
    // Throwing here means callers always get a usable reference and need no null check.
    if (!d) throw std::logic_error("pc: no DMA controller fitted");
    return *d;
}

}  // namespace pc
