// The machine's insides: its clock, interrupt controllers and timer, port
// and memory maps, devices and host hooks. The machine itself, its hosts
// and tests use this; programs see only pc/program.h (pc/machine_calls.h and the run-time).
// Everything here runs on the program's own thread; interrupt handlers run
// at the delivery points (a port access, an interrupt call, poll() and
// halt()) when the interrupt flag allows.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "pc/clock.h"
#include "pc/machine_calls.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/profile.h"
#include "pc/regs.h"
#include "pc/spare_memory.h"

namespace pc {

using PortReader = std::function<std::uint8_t(std::uint16_t port)>;
using PortWriter = std::function<void(std::uint16_t port, std::uint8_t value)>;
// When a read of the port may next return something other than it returns
// at `now`: the earliest such machine time after `now` (time_never when only
// a write or a scheduled event can change it), or `now` itself when reading
// has effects of its own or the device cannot tell. A program spinning on the
// port skips the reads in between (see inp).
using PortChange = std::function<Time(std::uint16_t port, Time now)>;
// Whether an interrupt call with these registers would only answer "nothing
// yet" and change nothing, until a scheduled event changes that.
using IdleCall = std::function<bool(const Regs& r)>;

// One entry of the interrupt vector table. A call runs the handler where it
// lies rather than a copy made for the call (every DOS and BIOS service
// passes here), so a handler that replaces its own vector while it runs (a
// program setting int 21h's through int 21h) is kept aside, where it lies,
// until the calls running that vector have returned.
class VectorSlot {
  public:
    VectorSlot& operator=(Vector handler) {
        if (running_ > 0 && handler_) retired_.push_back(std::move(handler_));
        if (handler_) *handler_ = std::move(handler);
        else if (handler) handler_ = std::make_unique<Vector>(std::move(handler));
        return *this;
    }
    explicit operator bool() const { return handler_ && *handler_; }
    operator Vector() const { return handler_ ? *handler_ : Vector(); }
    template <class T>
    T* target() {
        return handler_ ? handler_->template target<T>() : nullptr;
    }
    // Not a call operator: a slot given where a Vector is wanted is taken
    // as the handler it holds, not wrapped as a callable of its own.
    void call(Regs& r) {
        Vector* handler = handler_.get();
        if (!handler || !*handler) return;
        ++running_;
        struct Leave {
            VectorSlot& slot;
            ~Leave() {
                if (--slot.running_ == 0 && !slot.retired_.empty()) slot.retired_.clear();
            }
        } leave{*this};
        (*handler)(r);
    }

  private:
    std::unique_ptr<Vector> handler_;
    int running_ = 0;  // calls of this vector not yet returned
    std::vector<std::unique_ptr<Vector>> retired_;
};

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

struct Machine {
    Profile profile;
    Clock clock;
    PicPair pic;
    Pit pit;

    bool iflag = true;
    bool alignment_check = false;  // EFLAGS bit 18, kept on a 486
    int interrupt_depth = 0;
    Time port_cost = 1 * ns_per_us;   // headless cost of one port access
    Time call_cost = 5 * ns_per_us;   // headless cost of one interrupt call
    Time poll_cost = 1 * ns_per_us;

    // A program that spins (reads one port, polls, or asks the same interrupt
    // service) and has seen the same answer twice with nothing else done in
    // between sees nothing new until the answer changes or an event is due:
    // headless, the clock moves straight to the last access before that, on
    // the same grid of access costs, so every time and value the program sees
    // is what reading one by one gives. Off only to show that.
    bool spin_skip = true;
    std::uint64_t accesses = 0;  // bumped by everything a program does to the machine
    struct Spin {
        int kind = 0;            // 0 none, 1 port read, 2 poll, 3 idle call
        std::uint32_t what = 0;  // the port, or the vector and function
        std::uint8_t value = 0;
        int repeats = 0;         // how many times in a row the answer came again
        std::uint64_t at = 0;    // `accesses` just after the last one
    } spin;
    std::array<IdleCall, 256> idle_calls{};  // by vector; empty where none is known

    std::array<VectorSlot, 256> vectors{};
    std::vector<std::uint8_t> ram = zeroed<std::uint8_t>(ram_size);

    struct PortHandler {
        PortReader read;
        PortWriter write;
        PortChange next_change;
    };
    std::vector<PortHandler> port_handlers;            // [0] is "nothing there"
    std::vector<std::uint16_t> port_map = zeroed<std::uint16_t>(65536);

    struct Aperture {
        std::uint32_t first, last;
        MemoryAperture* device;
    };
    std::vector<Aperture> apertures;
    // The lowest address any window mapped through map_memory starts at:
    // below it every access is plain memory, with no search of the windows.
    std::uint32_t aperture_floor = 0xFFFFFFFFu;

    // Devices added by their own files, found by type.
    std::unordered_map<std::type_index, std::shared_ptr<void>> devices;
    // Which boot this machine is (from 1): a device found once is kept in a
    // slot of its type marked with it, and every later boot's mark differs.
    std::uint64_t boot_serial = 0;

    // Set by the host: takes its input and shows its output. Called at
    // delivery points, at most every pump_interval of host time.
    std::function<void()> host_pump;
    std::int64_t pump_interval_ns = 5 * ns_per_ms;
    std::int64_t last_pump_ns = 0;
    // Where console text goes (stdout unless a host takes it).
    std::function<void(std::string_view)> console_out;

    // What the log channel has said in this run (pc/log.h): each once.
    std::set<std::string> logged;

    // Devices whose work runs on between their events (a sound card's DMA)
    // bring it up to the given time here; every delivery point runs them,
    // so what they read from memory is what lay there at its time.
    std::vector<std::function<void(Time)>> catch_ups;

    // Teardown in reverse order of registration (hosts, devices).
    std::vector<std::function<void()>> on_shutdown;

    Machine() = default;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
    ~Machine() {
        give_back(ram);
        give_back(port_map);
    }
};

// The machine booted last. Devices, hosts and tests reach it through here.
Machine& machine();
bool machine_booted();
// Boots a fresh machine from a profile: memory, vectors, firmware, devices.
Machine& boot(const Profile& profile);
// Ends the machine (hosts close, devices stop).
void shutdown();

namespace detail {
// The device of one type that the machine of boot `serial` holds (or null).
// Devices are found on every character written and every random number
// drawn, far too often for a look-up by type each time.
template <class T>
struct DeviceSlot {
    static inline std::uint64_t serial = 0;
    static inline T* device = nullptr;
};
}  // namespace detail

template <class T>
T* find_device() {
    Machine& m = machine();
    using Slot = detail::DeviceSlot<std::remove_cv_t<T>>;
    if (Slot::serial != m.boot_serial) {
        auto it = m.devices.find(std::type_index(typeid(T)));
        Slot::device = it == m.devices.end() ? nullptr : static_cast<std::remove_cv_t<T>*>(it->second.get());
        Slot::serial = m.boot_serial;
    }
    return Slot::device;
}

template <class T, class... Args>
T& add_device(Args&&... args) {
    Machine& m = machine();
    auto p = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *p;
    m.devices[std::type_index(typeid(T))] = std::move(p);
    detail::DeviceSlot<T>::device = &ref;
    detail::DeviceSlot<T>::serial = m.boot_serial;
    return ref;
}

// --- ports ---
void map_ports(std::uint16_t first, std::uint16_t last, PortReader read, PortWriter write,
               PortChange next_change = {});

// --- interrupts ---
// A device raises its interrupt line (edge).
void raise_irq(int irq);
void lower_irq(int irq);

// --- time ---
Time now();
// Brings every device that works between events up to now (a device calls
// it before a write that changes what another device is doing).
void catch_up_devices();

// --- memory ---
void map_memory(std::uint32_t first, std::uint32_t last, MemoryAperture* device);

}  // namespace pc
