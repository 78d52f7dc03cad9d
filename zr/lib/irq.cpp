/*
 * Hooks a hardware interrupt and undoes the hook, with all state kept in the caller's
 * IrqHandlerRecord. Set the handler and prepare the record, then install, then remove: preparing
 * saves the old vectors and mask that removal puts back. The record's flags choose whether vectors
 * are changed through DPMI (INT 31h), DOS (INT 21h) or both. In prepared and installed, -1 means
 * in force, and a repeated prepare, install or remove returns early.
 */
#include "zr/lib/irq.h"

#include "pc/int_math.h"
#include "pc/program.h"
#include "zr/lib/memory.h"
#include "zr/lib/system_info.h"

namespace zr {

// With the usual PC bases 08h and 70h, IRQ 1 gives 09h and IRQ 12 gives 70h + 12 - 8 = 74h.
std::uint8_t irq_vector(int irq) {
    std::uint32_t v = irq < 8 ? system_info.pic_master_base + std::uint32_t(irq)
                              : system_info.pic_slave_base + std::uint32_t(irq) - 8;
    return static_cast<std::uint8_t>(v);
}

namespace {

// The controller's mask port of a line code, 0 for codes that name no line.
std::uint16_t mask_port(std::uint8_t line) {
    // A line code is the IRQ number plus 8, which leaves 0 free for no line. Code 20 is IRQ 12:
    // port A1h, and 20 & 7 = 4 makes its bit 10h.
    if (line >= 8 && line <= 15) return 0x21;
    if (line >= 16 && line <= 23) return 0xA1;
    return 0;
}

std::uint8_t line_bit(std::uint8_t line) { return static_cast<std::uint8_t>(1u << (line & 7)); }

void mask_line(std::uint8_t line) {
    if (std::uint16_t port = mask_port(line)) pc::outp(port, pc::inp(port) | line_bit(line));
}

void unmask_line(std::uint8_t line) {
    if (std::uint16_t port = mask_port(line)) pc::outp(port, pc::inp(port) & ~line_bit(line));
}

void read_real_mode_vector(IrqHandlerRecord& r) {
    pc::Regs regs;
    regs.a.x(0x0200);
    regs.b.l(r.vector);
    pc::int86(0x31, regs);
    r.saved_rm_segment = regs.c.x();
    r.saved_rm_offset = regs.d.x();
}

void write_real_mode_vector(std::uint8_t vector, std::uint16_t segment, std::uint16_t offset) {
    pc::Regs regs;
    regs.a.x(0x0201);
    regs.b.l(vector);
    regs.c.x(segment);
    regs.d.x(offset);
    pc::int86(0x31, regs);
}

// DPMI 0204h / DOS 35h: the vector's far address.
void get_vector(bool dpmi, std::uint8_t vector, std::uint16_t& selector, std::uint32_t& offset) {
    pc::Regs regs;
    if (dpmi) {
        regs.a.x(0x0204);
        regs.b.l(vector);
        pc::int86(0x31, regs);
        selector = regs.c.x();
        offset = regs.d.e;
    } else {
        dos_vector_get(vector, selector, offset);
    }
}

// DPMI 0205h / DOS 25h.
void set_vector(bool dpmi, std::uint8_t vector, std::uint16_t selector, std::uint32_t offset) {
    pc::Regs regs;
    if (dpmi) {
        regs.a.x(0x0205);
        regs.b.l(vector);
        regs.c.x(selector);
        regs.d.e = offset;
        pc::int86(0x31, regs);
    } else {
        dos_vector_set(vector, selector, offset);
    }
}

}  // namespace

void dos_vector_get(std::uint8_t vector, std::uint16_t& selector, std::uint32_t& offset) {
    pc::Regs regs;
    regs.a.h(0x35);
    regs.a.l(vector);
    pc::int86(0x21, regs);
    selector = regs.es;
    offset = regs.b.e;
}

void dos_vector_set(std::uint8_t vector, std::uint16_t selector, std::uint32_t offset) {
    pc::Regs regs;
    regs.a.h(0x25);
    regs.a.l(vector);
    regs.ds = selector;
    regs.d.e = offset;
    pc::int86(0x21, regs);
}

// Only fills in the record. The address reaches the vectors in install_irq_handler, so this has to
// come first.
void set_irq_handler(IrqHandlerRecord& record, pc::Vector handler) {
    pc::dpmi::FarHandler f = pc::dpmi::far_handler(std::move(handler));
    record.handler_selector = f.selector;
    record.handler_offset = f.offset;
}

IrqHandlerRecord* prepare_irq_handler(IrqHandlerRecord& record, RemovalRoutine removal_routine) {
    // Reading the vectors again after an install would save the new handler as the old one, and
    // removal could no longer restore the original.
    if (record.prepared == -1) return nullptr;
    if (record.flags & irq_hook::dpmi) get_vector(true, record.vector, record.saved_pm_selector, record.saved_pm_offset);
    if (record.flags & irq_hook::dos) get_vector(false, record.vector, record.saved_dos_selector, record.saved_dos_offset);
    if (record.flags & irq_hook::real_mode_template) read_real_mode_vector(record);
    if (std::uint16_t port = mask_port(record.pic_line)) record.saved_pic_mask = pc::inp(port);
    if (removal_routine && record.exit_registered != -1) {
        pc::crt::atexit(removal_routine);
        // Removal leaves this at -1, so a record prepared again does not register its routine
        // twice.
        record.exit_registered = -1;
    }
    record.prepared = -1;
    return &record;
}

int install_irq_handler(IrqHandlerRecord& record) {
    if (record.installed == -1) return -1;
    // Masked while the vectors change, so that the line cannot interrupt between the two settings.
    mask_line(record.pic_line);
    if (record.flags & irq_hook::dpmi) set_vector(true, record.vector, record.handler_selector, record.handler_offset);
    if (record.flags & irq_hook::dos) set_vector(false, record.vector, record.handler_selector, record.handler_offset);
    // Real-mode handler copies are x86 code that this machine cannot run: the
    // hook is refused as if DOS memory had run out, which the managers report
    // with their own codes. The protected-mode handler serves every
    // interrupt.
    record.copy_linear = 0;
    record.copy_selector = 0;
    record.data_area = 0;
    // A refused real-mode hook still returns 0; the caller has to look at bmem_error.
    memory.bmem_error = (record.flags & irq_hook::real_mode_template) ? err::bmem_reserve : err::none;
    record.installed = -1;
    unmask_line(record.pic_line);
    return 0;
}

void remove_irq_handler(IrqHandlerRecord& record) {
    // A second removal ends here and cannot overwrite a vector set by someone else since.
    if (record.prepared != -1) return;
    mask_line(record.pic_line);
    if (record.flags & irq_hook::dpmi)
        set_vector(true, record.vector, record.saved_pm_selector, record.saved_pm_offset);
    if (record.flags & irq_hook::dos) set_vector(false, record.vector, record.saved_dos_selector, record.saved_dos_offset);
    if ((record.flags & irq_hook::real_mode_template) && record.copy_linear != 0)
        write_real_mode_vector(record.vector, record.saved_rm_segment, record.saved_rm_offset);
    if (std::uint16_t port = mask_port(record.pic_line)) {
        std::uint8_t bit = line_bit(record.pic_line);
        // Only this line's bit comes from the saved mask. With bit 02h, E2h on the port and B8h
        // saved, the result is E0h: the line is open again and the other lines keep their present
        // state.
        pc::outp(port, static_cast<std::uint8_t>((pc::inp(port) & ~bit) | (record.saved_pic_mask & bit)));
    }
    free_B_mem(pc::u16(record.copy_selector));
    record.copy_selector = 0;
    if (record.installed == -1) record.installed = 1;
    record.prepared = 1;
}

}  // namespace zr
