#include "pc/machine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "pc/devices.h"

namespace pc {

namespace {

std::unique_ptr<Machine> current;
std::uint64_t boots = 0;

// Restores the interrupt flag and depth however a handler leaves (a return,
// or a program exit thrown from inside it).
struct HandlerFrame {
    Machine& m;
    bool saved;
    explicit HandlerFrame(Machine& mm) : m(mm), saved(mm.iflag) {
        m.iflag = false;
        ++m.interrupt_depth;
    }
    ~HandlerFrame() {
        --m.interrupt_depth;
        m.iflag = saved;
    }
};

void pump_host(Machine& m) {
    if (!m.host_pump) return;
    std::int64_t t = host_ns();
    if (t - m.last_pump_ns < m.pump_interval_ns) return;
    m.last_pump_ns = t;
    m.host_pump();
}

void deliver_requests(Machine& m) {
    while (m.iflag) {
        int v = m.pic.acknowledge();
        if (v < 0) return;
        ++m.accesses;
        Regs scratch;
        HandlerFrame frame(m);
        if (m.vectors[v]) m.vectors[v].call(scratch);
    }
}

// Most accesses find nothing requested: the controllers are asked only when
// a line is up and unmasked.
inline void deliver(Machine& m) {
    if (m.iflag && m.pic.requested()) deliver_requests(m);
}

// A delivery point.
inline void service(Machine& m) {
    m.clock.run_due();
    for (auto& f : m.catch_ups) f(m.clock.time);
    if (m.host_pump) pump_host(m);
    deliver(m);
}

// Whether this access repeats a spin: the same kind of access to the same
// thing, whose last two answers were the same, with nothing else done since.
bool spinning(const Machine& m, int kind, std::uint32_t what) {
    const Machine::Spin& s = m.spin;
    return s.repeats > 0 && s.kind == kind && s.what == what && s.at == m.accesses && m.spin_skip;
}

// Records an access and its answer for spinning() to compare with.
void note_access(Machine& m, int kind, std::uint32_t what, std::uint8_t value) {
    Machine::Spin& s = m.spin;
    if (s.kind == kind && s.what == what && s.value == value && s.at == m.accesses) {
        ++s.repeats;
    } else {
        s.kind = kind;
        s.what = what;
        s.value = value;
        s.repeats = 0;
    }
    s.at = ++m.accesses;
}

// How far a machine that follows the host's clock may skip ahead of it
// while the program waits (what it draws and sounds is that much early),
// how far ahead it must be before it sleeps, and how much of its lead it
// keeps when it wakes: a host that wakes the machine late would otherwise
// carry it past a change it was waiting for (the retrace lasts 64 us).
constexpr Time max_lead = 4 * ns_per_ms;
constexpr Time sleep_lead = 2 * ns_per_ms;
constexpr Time wake_lead = 1 * ns_per_ms;

// A machine that follows the host's clock and finds its program waiting
// (spinning on an answer that cannot change before `until`, or halted)
// moves straight on to `until`, as a headless one does, so the program sees
// a retrace or a timer tick at the very time it comes, without the host
// reading the port thousands of times meanwhile; but never more than
// max_lead past the host's clock. Once it is ahead by sleep_lead it sleeps
// until the host's clock is nearly there, waking for the host's next look
// at its window and input. A waiting program so costs the host next to nothing,
// and runs at the host's pace.
void rest(Machine& m, Time until) {
    Clock& c = m.clock;
    Time host = c.host_time();
    if (c.time - host >= sleep_lead) {
        std::int64_t wait = c.time - host - wake_lead;
        if (m.host_pump) wait = std::min(wait, m.last_pump_ns + m.pump_interval_ns - host_ns());
        if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
        return;
    }
    // Behind the host, it catches up no further than the change, so that
    // the program sees it.
    Time to = std::min(until, host + max_lead);
    if (to > c.time) c.time = to;
}

// Skips the accesses of a spin that cannot see anything new: those that come
// before `until` (when the answer may change) and before the next event, each
// `cost` apart from now. The clock stops one step short, so that the access
// being made lands exactly where the first one to see a change would.
void skip_spin(Machine& m, Time cost, Time until) {
    Clock& c = m.clock;
    Time next = c.next_event();
    if (next >= 0 && next < until) until = next;
    // The watchdog fires where reading one by one would pass its limit.
    if (c.limit > 0 && c.limit < until) until = c.limit + 1;
    if (c.mode == ClockMode::realtime) {
        rest(m, until);
        return;
    }
    if (until == time_never || cost <= 0) return;
    Time gap = until - c.time;
    if (gap <= cost) return;
    Time steps = (gap + cost - 1) / cost;  // the first access at or after `until`
    c.advance_to(c.time + (steps - 1) * cost);
}

}  // namespace

Machine& machine() {
    if (!current) throw std::logic_error("pc: no machine booted");
    return *current;
}

bool machine_booted() { return current != nullptr; }

Machine& boot(const Profile& profile) {
    profile.check_program_settings();
    shutdown();
    current = std::make_unique<Machine>();
    Machine& m = *current;
    m.boot_serial = ++boots;
    m.profile = profile;
    m.clock.mode = profile.realtime ? ClockMode::realtime : ClockMode::headless;
    m.clock.host_start_ns = host_ns();
    m.clock.limit = (!profile.realtime && profile.time_limit_s > 0)
                        ? static_cast<Time>(profile.time_limit_s * double(ns_per_s))
                        : 0;
    m.port_handlers.push_back({});
    install_devices(m);
    return m;
}

void shutdown() {
    if (!current) return;
    auto& hooks = current->on_shutdown;
    while (!hooks.empty()) {
        auto fn = std::move(hooks.back());
        hooks.pop_back();
        fn();
    }
    current.reset();
}

void map_ports(std::uint16_t first, std::uint16_t last, PortReader read, PortWriter write,
               PortChange next_change) {
    Machine& m = machine();
    m.port_handlers.push_back({std::move(read), std::move(write), std::move(next_change)});
    auto index = static_cast<std::uint16_t>(m.port_handlers.size() - 1);
    for (std::uint32_t p = first; p <= last; ++p) m.port_map[p] = index;
}

std::uint8_t inp(std::uint16_t port) {
    Machine& m = machine();
    std::uint16_t index = m.port_map[port];
    // Only a device that says when its register changes is skipped over:
    // reads of a port nothing decodes (80h) are a program's counted delay.
    if (index != 0 && spinning(m, 1, port)) {
        auto& h = m.port_handlers[index];
        Time change = h.next_change ? h.next_change(port, m.clock.time) : m.clock.time;
        if (change > m.clock.time) skip_spin(m, m.port_cost, change);
    }
    m.clock.spend(m.port_cost);
    service(m);
    auto& h = m.port_handlers[index];
    std::uint8_t v = h.read ? h.read(port) : 0xFF;
    note_access(m, 1, port, v);
    return v;
}

void outp(std::uint16_t port, std::uint8_t value) {
    Machine& m = machine();
    ++m.accesses;
    m.clock.spend(m.port_cost);
    auto& h = m.port_handlers[m.port_map[port]];
    if (h.write) h.write(port, value);
    service(m);
}

std::uint16_t inpw(std::uint16_t port) {
    std::uint8_t lo = inp(port);
    return static_cast<std::uint16_t>(lo | (inp(static_cast<std::uint16_t>(port + 1)) << 8));
}

void outpw(std::uint16_t port, std::uint16_t value) {
    outp(port, static_cast<std::uint8_t>(value));
    outp(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

void set_vector(std::uint8_t n, Vector handler) {
    Machine& m = machine();
    ++m.accesses;
    m.vectors[n] = std::move(handler);
}

Vector get_vector(std::uint8_t n) { return machine().vectors[n]; }

void int86(std::uint8_t n, Regs& r) {
    Machine& m = machine();
    // A service that would only say "nothing yet" (no key typed) is a spin
    // like a port that reads the same.
    std::uint64_t start = m.accesses;
    const IdleCall& idle = m.idle_calls[n];
    bool idle_now = idle && idle(r);
    std::uint32_t what = std::uint32_t(n) << 8 | r.a.h();
    if (idle_now && spinning(m, 3, what)) skip_spin(m, m.call_cost, time_never);
    m.clock.spend(m.call_cost);
    service(m);
    VectorSlot& v = m.vectors[n];
    if (v) {
        HandlerFrame frame(m);
        v.call(r);
    }
    service(m);
    // A repeat only if nothing else happened on the way (no interrupt
    // delivered, nothing done by the handler).
    if (idle_now && m.accesses == start) note_access(m, 3, what, 0);
    else ++m.accesses;
}

void cli() {
    Machine& m = machine();
    ++m.accesses;
    m.iflag = false;
}

void sti() {
    Machine& m = machine();
    ++m.accesses;
    m.iflag = true;
    deliver(m);
}

bool interrupts_enabled() { return machine().iflag; }

bool save_flags() { return machine().iflag; }

void restore_flags(bool iflag) {
    Machine& m = machine();
    ++m.accesses;
    m.iflag = iflag;
    if (iflag) deliver(m);
}

void raise_irq(int irq) { machine().pic.raise(irq); }

void lower_irq(int irq) { machine().pic.lower(irq); }

Time now() {
    Machine& m = machine();
    ++m.accesses;  // a program that watches the clock sees every step of a spin
    return m.clock.now();
}

void catch_up_devices() {
    Machine& m = machine();
    Time t = m.clock.now();
    for (auto& f : m.catch_ups) f(t);
}

void poll() {
    Machine& m = machine();
    if (spinning(m, 2, 0)) skip_spin(m, m.poll_cost, time_never);
    m.clock.spend(m.poll_cost);
    service(m);
    note_access(m, 2, 0, 0);
}

void halt() {
    Machine& m = machine();
    ++m.accesses;
    service(m);
    if (m.iflag && m.pic.pending()) {
        deliver(m);
        return;
    }
    Clock& c = m.clock;
    Time next = c.next_event();
    if (c.mode == ClockMode::headless) {
        if (next < 0) {
            throw WatchdogExpired("the machine halted with nothing left to wake it");
        }
        c.advance_to(next);
    } else {
        c.check_limit();
        Time until = next < 0 ? time_never : next;
        if (c.limit > 0 && c.limit < until) until = c.limit + 1;
        rest(m, until);
    }
    service(m);
}

std::uint8_t* linear(std::uint32_t addr) {
    Machine& m = machine();
    if (addr >= ram_size) throw std::out_of_range("pc::linear: address beyond the megabyte");
    return m.ram.data() + addr;
}

void map_memory(std::uint32_t first, std::uint32_t last, MemoryAperture* device) {
    Machine& m = machine();
    m.apertures.push_back({first, last, device});
    m.aperture_floor = std::min(m.aperture_floor, first);
}

namespace {
Machine::Aperture* aperture_of(Machine& m, std::uint32_t addr) {
    // Most accesses are to plain memory below every window (the program, the
    // BIOS data area): those need no search.
    if (addr < m.aperture_floor) return nullptr;
    // The window mapped last wins, as a card's window shadows what is under it.
    for (auto it = m.apertures.rbegin(); it != m.apertures.rend(); ++it)
        if (addr >= it->first && addr <= it->last) return &*it;
    return nullptr;
}

// How many of the n bytes from addr are plain memory below every window,
// to be taken as one run.
std::size_t below_windows(const Machine& m, std::uint32_t addr, std::size_t n) {
    std::uint32_t end = std::min(m.aperture_floor, ram_size);
    return addr < end ? std::min<std::size_t>(n, end - addr) : 0;
}

// A copy byte by byte from the front, as the access did one byte at a time:
// a buffer that overlaps memory ahead of its source sees the bytes just copied.
void copy_forward(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    auto d = reinterpret_cast<std::uintptr_t>(dst), s = reinterpret_cast<std::uintptr_t>(src);
    if (d > s && d < s + n) {
        for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
    } else {
        std::memmove(dst, src, n);
    }
}
}  // namespace

std::uint8_t mem_read8(std::uint32_t addr) {
    Machine& m = machine();
    if (auto* a = aperture_of(m, addr)) return a->device->read8(addr - a->first);
    return addr < ram_size ? m.ram[addr] : 0xFF;
}

void mem_write8(std::uint32_t addr, std::uint8_t v) {
    Machine& m = machine();
    ++m.accesses;
    if (auto* a = aperture_of(m, addr)) return a->device->write8(addr - a->first, v);
    if (addr < ram_size) m.ram[addr] = v;
}

std::uint16_t mem_read16(std::uint32_t addr) {
    return static_cast<std::uint16_t>(mem_read8(addr) | (mem_read8(addr + 1) << 8));
}

void mem_write16(std::uint32_t addr, std::uint16_t v) {
    mem_write8(addr, static_cast<std::uint8_t>(v));
    mem_write8(addr + 1, static_cast<std::uint8_t>(v >> 8));
}

std::uint32_t mem_read32(std::uint32_t addr) {
    return mem_read16(addr) | (std::uint32_t(mem_read16(addr + 2)) << 16);
}

void mem_write32(std::uint32_t addr, std::uint32_t v) {
    mem_write16(addr, static_cast<std::uint16_t>(v));
    mem_write16(addr + 2, static_cast<std::uint16_t>(v >> 16));
}

void mem_read(std::uint32_t addr, void* dst, std::size_t n) {
    Machine& m = machine();
    auto* out = static_cast<std::uint8_t*>(dst);
    while (n > 0) {
        if (std::size_t run = below_windows(m, addr, n)) {
            copy_forward(out, &m.ram[addr], run);
            addr += std::uint32_t(run), out += run, n -= run;
        } else if (auto* a = aperture_of(m, addr)) {
            std::size_t run = std::min<std::size_t>(n, std::size_t(a->last - addr) + 1);
            a->device->read_block(addr - a->first, out, run);
            addr += std::uint32_t(run), out += run, n -= run;
        } else {
            *out++ = addr < ram_size ? m.ram[addr] : 0xFF;
            ++addr, --n;
        }
    }
}

void mem_write(std::uint32_t addr, const void* src, std::size_t n) {
    Machine& m = machine();
    ++m.accesses;
    auto* in = static_cast<const std::uint8_t*>(src);
    while (n > 0) {
        if (std::size_t run = below_windows(m, addr, n)) {
            copy_forward(&m.ram[addr], in, run);
            addr += std::uint32_t(run), in += run, n -= run;
        } else if (auto* a = aperture_of(m, addr)) {
            std::size_t run = std::min<std::size_t>(n, std::size_t(a->last - addr) + 1);
            a->device->write_block(addr - a->first, in, run);
            addr += std::uint32_t(run), in += run, n -= run;
        } else {
            if (addr < ram_size) m.ram[addr] = *in;
            ++in, ++addr, --n;
        }
    }
}

void mem_fill(std::uint32_t addr, std::uint8_t v, std::size_t n) {
    // Taken 64 KB at a time, each piece one access as a mem_write of it is,
    // and a device window gets the same blocks a mem_write would give it;
    // plain memory is set in place, up to the next window.
    constexpr std::size_t piece = 65536;
    thread_local std::array<std::uint8_t, piece> block;
    Machine& m = machine();
    const std::size_t most = std::min(n, piece);
    bool block_ready = false;
    while (n > 0) {
        std::size_t left = std::min(n, piece);
        n -= left;
        ++m.accesses;
        while (left > 0) {
            std::size_t run = 0;
            if (auto* a = aperture_of(m, addr)) {
                run = std::min<std::size_t>(left, std::size_t(a->last - addr) + 1);
                if (!block_ready) std::memset(block.data(), v, most), block_ready = true;
                a->device->write_block(addr - a->first, block.data(), run);
            } else {
                // Up to the next window above, or the top of the address space.
                run = std::min<std::size_t>(left, std::size_t(0x100000000ull - addr));
                for (const Machine::Aperture& w : m.apertures)
                    if (w.first > addr) run = std::min<std::size_t>(run, w.first - addr);
                if (addr < ram_size) std::memset(&m.ram[addr], v, std::min<std::size_t>(run, ram_size - addr));
            }
            addr += std::uint32_t(run), left -= run;
        }
    }
}

namespace {
std::uint8_t* operand(const Regs& r, std::uint16_t seg, std::uint32_t off, void* flat) {
    if (r.real_mode) return linear(seg_off(seg, static_cast<std::uint16_t>(off)));
    return static_cast<std::uint8_t*>(flat);
}
}  // namespace

std::uint8_t* ds_dx(const Regs& r) { return operand(r, r.ds, r.d.x(), r.ds_edx); }
std::uint8_t* es_di(const Regs& r) { return operand(r, r.es, r.edi, r.es_edi); }
std::uint8_t* ds_si(const Regs& r) { return operand(r, r.ds, r.esi, r.ds_esi); }

long machine_setting(const char* key, long fallback) {
    for (const Profile::ProgramSetting& s : Profile::program_settings())
        if (std::strcmp(s.key, key) == 0) return machine().profile.get_int_in(key, fallback, s.lo, s.hi);
    throw std::logic_error(std::string("pc: the machine keeps no program setting ") + key);
}

void console_write(std::string_view text) {
    Machine& m = machine();
    if (m.console_out) {
        m.console_out(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}

}  // namespace pc
