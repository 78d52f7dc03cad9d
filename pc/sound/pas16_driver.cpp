/*
 * Hooks itself in front of the previous int 2Fh handler and passes on calls whose AH is not BCh.
 * Installation takes one DOS block and lays out the state table and entry pointers there, and both
 * the multiplex replies and the reset depend on the segment it leaves in the driver. Text written
 * to the character device collects in a line buffer that outlives each write, so a command may
 * arrive in pieces.
 */
#include "pc/sound/pas16_driver.h"

#include "pc/dos/dos.h"
#include "pc/log.h"
#include "pc/machine.h"
#include "pc/sound/pas16.h"

namespace pc {

namespace {
constexpr const char* device_name = "Pro Audio Spectrum driver";
// 48 bytes, of which the layout uses 42: 32 of state table, 8 of pointers and two one-byte
// returns.
constexpr std::uint16_t block_paragraphs = 3;
}  // namespace

void Pas16Driver::multiplex(Regs& r) {
    if (r.a.h() != 0xBC) {
        if (before) before(r);
        return;
    }
    Pas16* card = pas16();
    switch (r.a.l()) {
        case 0x00:  // present: the caller's BX back, CX and DX so that all three xor to "MV"
            // With BX = 3F3Fh, CX becomes 7269h, and 3F3Fh xor 7269h xor 0 is 4D56h.
            r.c.x(static_cast<std::uint16_t>(r.b.x() ^ 0x4D56));
            r.d.x(0);
            break;
        case 0x02:
            r.b.x(pas16_state_table);
            r.d.x(segment);
            break;
        case 0x03:
            r.b.x(pas16_entry_table);
            r.d.x(segment);
            break;
        case 0x04:
            r.c.x(static_cast<std::uint16_t>(card ? card->cfg.irq : 0));
            r.b.x(static_cast<std::uint16_t>(card ? card->cfg.dma : 0));
            break;
        default: log_unsupported(device_name, "function " + hex_code(r.a.x(), 4) + " (int 2Fh)"); break;
    }
}

void Pas16Driver::device_text(std::string_view text) {
    for (char c : text) {
        if (c != '\r' && c != '\n') {
            if (line.size() < 128) line += c;
            continue;
        }
        // The second half of a CR LF pair finds the line already empty and runs nothing.
        if (line.empty()) continue;
        std::string command = dos::upper(line);
        line.clear();
        if (command == "RESET") {
            if (Pas16* card = pas16()) card->reset();
            // The mirror must go back to zero with the card, or programs would go on from stale
            // register values.
            mem_fill(state_table() + pas16_state_table, 0, 32);
        } else {
            log_unsupported(device_name, "the MVPROAS command \"" + command + "\"");
        }
    }
}

void install_pas16_driver(Machine& m) {
    Pas16Driver& d = add_device<Pas16Driver>();
    std::uint16_t largest = 0;
    if (dos::mem_alloc(block_paragraphs, d.segment, largest) != dos::ok)
        throw std::logic_error("pc: no DOS memory for the Pro Audio Spectrum driver");
    std::uint32_t base = d.state_table();
    mem_fill(base, 0, block_paragraphs * 16u);
    // Two entries, each a far return: nothing on this machine runs them.
    for (int i = 0; i < 2; ++i) {
        std::uint16_t entry = static_cast<std::uint16_t>(pas16_entries + i);
        mem_write8(base + entry, 0xCB);
        mem_write16(base + pas16_entry_table + 4u * std::uint32_t(i), entry);
        mem_write16(base + pas16_entry_table + 4u * std::uint32_t(i) + 2, d.segment);
    }
    Pas16Driver* p = &d;
    // Saved before the vector is replaced, since multiplex() forwards to it.
    d.before = m.vectors[0x2F];
    m.vectors[0x2F] = [p](Regs& r) { p->multiplex(r); };
    dos::add_char_device("MVPROAS", [p](std::string_view text) { p->device_text(text); });
}

Pas16Driver* pas16_driver() { return machine_booted() ? find_device<Pas16Driver>() : nullptr; }

}  // namespace pc
