// The machine the programs run on: the interfaces they call in place of the
// PC, DOS and the extender. Everything here runs on the program's own
// thread; interrupt handlers run at the delivery points (a port access, an
// interrupt call, poll() and halt()) when the interrupt flag allows.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "pc/clock.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/profile.h"
#include "pc/regs.h"

namespace pc {

// An interrupt handler: a firmware service, or one a program installed.
// Hardware interrupts pass a scratch register block.
using Vector = std::function<void(Regs&)>;

using PortReader = std::function<std::uint8_t(std::uint16_t port)>;
using PortWriter = std::function<void(std::uint16_t port, std::uint8_t value)>;

// A window of the address space that is not plain memory (video memory).
struct MemoryAperture {
    virtual ~MemoryAperture() = default;
    virtual std::uint8_t read8(std::uint32_t offset) = 0;
    virtual void write8(std::uint32_t offset, std::uint8_t value) = 0;
    virtual void read_block(std::uint32_t offset, std::uint8_t* dst, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) dst[i] = read8(offset + std::uint32_t(i));
    }
    virtual void write_block(std::uint32_t offset, const std::uint8_t* src, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) write8(offset + std::uint32_t(i), src[i]);
    }
};

// Thrown by the run-time's exit to end the program from any depth;
// run_program catches it.
struct ProgramExit {
    int code;
};

constexpr std::uint32_t ram_size = 0x110000;  // the megabyte and the HMA
constexpr std::uint32_t bda = 0x400;          // BIOS data area

struct Machine {
    Profile profile;
    Clock clock;
    PicPair pic;
    Pit pit;

    bool iflag = true;
    int interrupt_depth = 0;
    Time port_cost = 1 * ns_per_us;   // headless cost of one port access
    Time call_cost = 5 * ns_per_us;   // headless cost of one interrupt call
    Time poll_cost = 1 * ns_per_us;

    std::array<Vector, 256> vectors{};
    std::vector<std::uint8_t> ram = std::vector<std::uint8_t>(ram_size, 0);

    struct PortHandler {
        PortReader read;
        PortWriter write;
    };
    std::vector<PortHandler> port_handlers;            // [0] is "nothing there"
    std::vector<std::uint16_t> port_map = std::vector<std::uint16_t>(65536, 0);

    struct Aperture {
        std::uint32_t first, last;
        MemoryAperture* device;
    };
    std::vector<Aperture> apertures;

    // Devices added by their own files, found by type.
    std::unordered_map<std::type_index, std::shared_ptr<void>> devices;

    // Set by the host: takes its input and shows its output. Called at
    // delivery points, at most every pump_interval of host time.
    std::function<void()> host_pump;
    std::int64_t pump_interval_ns = 5 * ns_per_ms;
    std::int64_t last_pump_ns = 0;
    // Where console text goes (stdout unless a host takes it).
    std::function<void(std::string_view)> console_out;

    // Teardown in reverse order of registration (hosts, devices).
    std::vector<std::function<void()>> on_shutdown;
};

// The machine booted last. Programs and devices reach it through here.
Machine& machine();
bool machine_booted();
// Boots a fresh machine from a profile: memory, vectors, firmware, devices.
Machine& boot(const Profile& profile);
// Ends the machine (hosts close, devices stop).
void shutdown();

template <class T>
T* find_device() {
    auto& d = machine().devices;
    auto it = d.find(std::type_index(typeid(T)));
    return it == d.end() ? nullptr : static_cast<T*>(it->second.get());
}

template <class T, class... Args>
T& add_device(Args&&... args) {
    auto p = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *p;
    machine().devices[std::type_index(typeid(T))] = std::move(p);
    return ref;
}

// --- ports ---
void map_ports(std::uint16_t first, std::uint16_t last, PortReader read, PortWriter write);
std::uint8_t inp(std::uint16_t port);
void outp(std::uint16_t port, std::uint8_t value);
std::uint16_t inpw(std::uint16_t port);  // low byte from port, high from port + 1
void outpw(std::uint16_t port, std::uint16_t value);

// --- interrupts ---
void set_vector(std::uint8_t n, Vector handler);
Vector get_vector(std::uint8_t n);
void int86(std::uint8_t n, Regs& r);
void cli();
void sti();
bool interrupts_enabled();
// Saves the flag as PUSHF does; restore_flags puts it back as POPF.
bool save_flags();
void restore_flags(bool iflag);
// A device raises its interrupt line (edge).
void raise_irq(int irq);
void lower_irq(int irq);

// --- time ---
Time now();
// A delivery point: due events run, pending interrupts are delivered.
void poll();
// Waits for the next event as HLT does; interrupts are delivered on wake.
void halt();

// --- memory ---
// Plain memory below ram_size (not the video aperture).
std::uint8_t* linear(std::uint32_t addr);
inline std::uint32_t seg_off(std::uint16_t seg, std::uint16_t off) { return std::uint32_t(seg) * 16 + off; }
void map_memory(std::uint32_t first, std::uint32_t last, MemoryAperture* device);
std::uint8_t mem_read8(std::uint32_t addr);
void mem_write8(std::uint32_t addr, std::uint8_t v);
std::uint16_t mem_read16(std::uint32_t addr);
void mem_write16(std::uint32_t addr, std::uint16_t v);
std::uint32_t mem_read32(std::uint32_t addr);
void mem_write32(std::uint32_t addr, std::uint32_t v);
void mem_read(std::uint32_t addr, void* dst, std::size_t n);
void mem_write(std::uint32_t addr, const void* src, std::size_t n);
void mem_fill(std::uint32_t addr, std::uint8_t v, std::size_t n);

// Pointer operands of a service call: flat pointers from protected mode,
// segment:offset into the megabyte from real mode.
std::uint8_t* ds_dx(const Regs& r);
std::uint8_t* es_di(const Regs& r);
std::uint8_t* ds_si(const Regs& r);

// --- console ---
void console_write(std::string_view text);

// Runs a program's main on a machine booted from the environment's profile
// with the host it asks for; returns the program's exit status.
int run_program(int (*main_fn)(int, char**), int argc, char** argv);

}  // namespace pc
