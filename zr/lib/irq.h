// One descriptor and three operations install and remove every interrupt
// handler of the library. The interrupt's controller line is masked while
// its vectors change, and only that line's own mask bit is put back at
// removal.
#pragma once
#include <cstdint>

#include "pc/program.h"

namespace zr {

// Ways a handler is hooked (the record's flags).
namespace irq_hook {
constexpr std::uint32_t real_mode_template = 1;  // a real-mode copy in DOS memory
constexpr std::uint32_t dpmi = 2;                // protected-mode vector through DPMI
constexpr std::uint32_t dos = 4;                 // vector through the extender's DOS function
}  // namespace irq_hook

// Offset of the data area in a real-mode handler copy.
constexpr std::uint32_t template_data_offset = 0x0D;

struct IrqHandlerRecord {
    std::int16_t installed = 0;        // -1 while installed; 1 after removal
    std::int16_t prepared = 0;         // -1 after preparation; 1 after removal
    std::int16_t exit_registered = 0;  // -1 once the removal routine is on the exit list
    // The vectors as found at preparation (far addresses).
    std::uint32_t saved_pm_offset = 0;
    std::uint16_t saved_pm_selector = 0;
    std::uint32_t saved_dos_offset = 0;
    std::uint16_t saved_dos_selector = 0;
    std::uint16_t saved_rm_offset = 0;
    std::uint16_t saved_rm_segment = 0;
    std::uint8_t vector = 0;
    // 8-15 for IRQ 0-7 (master), 16-23 for IRQ 8-15 (slave); other values
    // leave the controllers alone.
    std::uint8_t pic_line = 0;
    std::uint8_t saved_pic_mask = 0;   // that controller's mask at preparation
    std::uint32_t flags = 0;           // irq_hook bits
    // The protected-mode handler's far address.
    std::uint32_t handler_offset = 0;
    std::uint16_t handler_selector = 0;
    // The real-mode template (bounds in the program image) and its copy in
    // DOS memory: linear address, selector of the block, data area (copy + 0Dh).
    const std::uint8_t* template_start = nullptr;
    const std::uint8_t* template_end = nullptr;
    std::uint32_t template_length = 0;
    std::uint32_t copy_linear = 0;
    std::uint32_t copy_selector = 0;
    std::uint32_t data_area = 0;
};

using RemovalRoutine = void (*)();

// Puts a handler's far address into the record.
void set_irq_handler(IrqHandlerRecord& record, pc::Vector handler);

// Saves the vectors and the controller's mask and puts the removal routine on
// the exit list (once per record). Returns the record, or nullptr when it is
// prepared already.
IrqHandlerRecord* prepare_irq_handler(IrqHandlerRecord& record, RemovalRoutine removal_routine);
// 0, or -1 when installed already.
int install_irq_handler(IrqHandlerRecord& record);
// Puts back what preparation saved; does nothing for a record that is not
// prepared.
void remove_irq_handler(IrqHandlerRecord& record);

// DOS functions 35h and 25h through the extender: a vector's far address.
void dos_vector_get(std::uint8_t vector, std::uint16_t& selector, std::uint32_t& offset);
void dos_vector_set(std::uint8_t vector, std::uint16_t selector, std::uint32_t offset);

// The vector of an IRQ line, from the controllers' bases that detection
// found.
std::uint8_t irq_vector(int irq);

}  // namespace zr
