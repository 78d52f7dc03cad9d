// Interrupt 31h: the DPMI host the programs find behind the extender.
// Descriptors are kept so that a caller's sequence of allocate, set base,
// limit and rights, alias and free succeeds and reads back what it set;
// memory itself is the machine's flat memory and conventional megabyte.
#include "pc/dpmi/dpmi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "pc/crt/crt.h"
#include "pc/dos/dos.h"
#include "pc/log.h"
#include "pc/machine.h"

namespace pc::dpmi {

// Answers whether it took the call; on false, the vector fitted in install_dpmi passes the call on
// to the handler that was there before.
bool int2f(Regs& r);  // multiplex.cpp
void check_multiplex_settings(const Profile& p);  // multiplex.cpp, at boot
void int67(Regs& r);
void fit_ems(Machine& m);

namespace {

// These codes go back in AX with the carry flag set, through fail(). Functions 0100h and 0102h
// answer 0008h instead when DOS memory runs out.
constexpr std::uint16_t error_unsupported = 0x8001;
constexpr std::uint16_t error_descriptor_unavailable = 0x8011;
constexpr std::uint16_t error_invalid_value = 0x8021;
constexpr std::uint16_t error_invalid_selector = 0x8022;
constexpr std::uint16_t error_invalid_linear = 0x8025;

// A selector has 13 bits of index above its three low bits, so 8192 entries are the most it can
// name: index 8191 gives selector FFFFh.
constexpr size_t max_descriptors = 8192;
// far_handler spaces its tokens 16 apart from here, and handler_at turns an offset back into an
// index by the same rule, so the two must change together.
constexpr std::uint32_t token_base = 0x00100000;  // far handler offsets

// One per machine, found through host(). `table` and `used` have the same length whenever a call
// returns; allocate() grows them together, and slot() tests the length of only one before it
// indexes both.
struct Host {
    std::vector<Descriptor> table;   // index = selector >> 3
    std::vector<bool> used;
    // Lets 0002h give the same selector each time it is asked for the same segment. free_selector
    // takes the entry out, so that a freed selector is not handed out again from here.
    std::map<std::uint16_t, std::uint16_t> real_segments;  // 0002h: segment -> selector
    // The blocks made by 0100h. 0101h and 0102h accept only selectors found here and get from it
    // the segment that DOS knows the block by.
    std::map<std::uint16_t, std::uint16_t> dos_blocks;     // selector -> segment
    // Only ever appended to: a token is an index into this list, so removing or reordering entries
    // would make tokens that programs hold name other handlers.
    std::vector<Vector> handlers;                          // far handler tokens
    // Address and size of each region locked and not yet unlocked. The same region locked twice
    // stands here twice.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> locks;
    // How many of the next lock requests to refuse; each request made while it is above zero
    // counts it down.
    int fail_locks = 0;
    // Lock requests granted before every later one is refused; -1 sets no such end. With 3, the
    // fourth request fails, and unlocking does not bring it back.
    long lock_fail_after = -1;
    long locks_granted = 0;
    // Exception number to handler selector and offset. It is only a record: 0203h writes it and
    // 0202h reads it back, and nothing else uses it.
    std::map<int, std::pair<std::uint16_t, std::uint32_t>> exceptions;
    // What the host stands in front of: DOS's int 21h and the multiplex
    // interrupt as they were when it was fitted. Kept here so that the
    // vectors' handlers hold only a pointer, which a call copies for free
    // (every DOS call copies its vector's handler).
    Vector dos_int21;
    Vector int2f_before;
};

// Throws rather than answering null, so callers use the result unchecked; install_dpmi must have
// run on this machine first.
Host& host() {
    Host* h = find_device<Host>();
    if (!h) throw std::logic_error("pc: no DPMI host on this machine");
    return *h;
}

// Null for a selector without the local-table bit (4), past the table's end or not allocated. The
// ring bits are ignored, so selectors 1Ch and 1Fh find the same entry. The pointer holds only
// until allocate() next grows the table.
Descriptor* slot(std::uint16_t sel) {
    Host& h = host();
    size_t i = sel >> 3;
    if ((sel & 4) == 0 || i >= h.table.size() || !h.used[i]) return nullptr;
    return &h.table[i];
}

// First fit: finds the lowest run of `count` free entries and answers its first index, or -1 when
// no run fits. The run must be unbroken because callers step from one selector to the next by the
// increment 0003h reports. Index 0 is never given out.
int allocate(int count) {
    Host& h = host();
    for (size_t i = 1; i + static_cast<size_t>(count) <= max_descriptors; ++i) {
        bool free = true;
        // Entries past the end of `used` count as free, so a run may begin inside the table and
        // end beyond it; the resize below then makes the room.
        for (size_t k = 0; k < static_cast<size_t>(count) && free; ++k)
            free = i + k >= h.used.size() || !h.used[i + k];
        if (!free) continue;
        if (h.table.size() < i + static_cast<size_t>(count)) {
            h.table.resize(i + static_cast<size_t>(count));
            h.used.resize(i + static_cast<size_t>(count));
        }
        // A reused entry is reset, so that nothing of its last owner's base, limit or rights shows
        // through.
        for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
            h.table[i + k] = Descriptor{};
            h.used[i + k] = true;
        }
        return static_cast<int>(i);
    }
    return -1;
}

// Sets the local-table bit and ring 3 below the index: index 3 gives 1Fh, index 4 gives 27h.
std::uint16_t selector_of(int index) { return static_cast<std::uint16_t>((index << 3) | 7); }

// The caller must know that the selector is allocated, as the index is not checked here. The
// segment map is keyed by segment, so finding the selector takes a walk through all of it.
void free_selector(std::uint16_t sel) {
    Host& h = host();
    h.used[sel >> 3] = false;
    for (auto it = h.real_segments.begin(); it != h.real_segments.end();)
        it = it->second == sel ? h.real_segments.erase(it) : std::next(it);
}

void fail(Regs& r, std::uint16_t code) {
    r.cf = true;
    r.a.x(code);
}

std::uint32_t pair32(std::uint16_t hi, std::uint16_t lo) { return (std::uint32_t(hi) << 16) | lo; }

// The 8-byte descriptor as the processor holds it (000Bh, 000Ch).
void encode(const Descriptor& d, std::uint8_t* p) {
    // The limit field has 20 bits. A larger limit is stored in 4 KB pages with the granularity bit
    // 80h set: FFFFFFFFh becomes FFFFFh, and with extended bits 40h byte 6 reads CFh.
    std::uint32_t limit = d.limit;
    std::uint8_t ext = d.extended & 0xF0;
    if (limit > 0xFFFFF) {
        limit >>= 12;
        ext |= 0x80;
    }
    p[0] = static_cast<std::uint8_t>(limit);
    p[1] = static_cast<std::uint8_t>(limit >> 8);
    p[2] = static_cast<std::uint8_t>(d.base);
    p[3] = static_cast<std::uint8_t>(d.base >> 8);
    p[4] = static_cast<std::uint8_t>(d.base >> 16);
    p[5] = d.rights;
    p[6] = static_cast<std::uint8_t>(ext | ((limit >> 16) & 0x0F));
    p[7] = static_cast<std::uint8_t>(d.base >> 24);
}

// The reverse of encode().
Descriptor decode(const std::uint8_t* p) {
    Descriptor d;
    d.limit = p[0] | (p[1] << 8) | (std::uint32_t(p[6] & 0x0F) << 16);
    // A page-granular limit covers the whole of its last page, so the low 12 bits come back as
    // ones: FFFFFh gives FFFFFFFFh again.
    if (p[6] & 0x80) d.limit = (d.limit << 12) | 0xFFF;
    d.base = p[2] | (p[3] << 8) | (std::uint32_t(p[4]) << 16) | (std::uint32_t(p[7]) << 24);
    d.rights = p[5];
    // The granularity bit is left out, since encode() works it out anew from the limit.
    d.extended = p[6] & 0x70;
    return d;
}

bool rights_ok(std::uint8_t rights) {
    // Present or not, ring 3, a code or data segment.
    return (rights & 0x60) == 0x60 && (rights & 0x10);
}

// Gives a DOS block a selector over exactly its bytes and records the pair for 0101h and 0102h. 0
// means no descriptor was free; the caller then still owns the memory. For segment 2000h and 10h
// paragraphs the base is 20000h and the limit FFh.
std::uint16_t new_dos_selector(std::uint16_t segment, std::uint16_t paragraphs) {
    int i = allocate(1);
    if (i < 0) return 0;
    Host& h = host();
    h.table[static_cast<size_t>(i)].base = std::uint32_t(segment) * 16;
    h.table[static_cast<size_t>(i)].limit = std::uint32_t(paragraphs) * 16 - 1;
    std::uint16_t sel = selector_of(i);
    h.dos_blocks[sel] = segment;
    return sel;
}

// Of the flags only carry and zero are taken over, and FS and GS not at all; CS:IP is left to the
// caller, which needs it only for 0301h and 0302h.
Regs real_mode_regs(const RealModeCall& c) {
    Regs rm;
    rm.real_mode = true;
    rm.edi = c.edi;
    rm.esi = c.esi;
    rm.ebp = c.ebp;
    rm.b.e = c.ebx;
    rm.d.e = c.edx;
    rm.c.e = c.ecx;
    rm.a.e = c.eax;
    rm.cf = c.flags & 0x0001;
    rm.zf = c.flags & 0x0040;
    rm.es = c.es;
    rm.ds = c.ds;
    rm.ss = c.ss;
    rm.sp = c.sp;
    return rm;
}

// Writes back only what the call can answer with. FS, GS, CS:IP and SS:SP stay as the program
// passed them, and so do all flags but carry (01h) and zero (40h), hence the mask 41h.
void store_real_mode_regs(const Regs& rm, RealModeCall& c) {
    c.edi = rm.edi;
    c.esi = rm.esi;
    c.ebp = rm.ebp;
    c.ebx = rm.b.e;
    c.edx = rm.d.e;
    c.ecx = rm.c.e;
    c.eax = rm.a.e;
    c.flags = static_cast<std::uint16_t>((c.flags & ~0x0041) | (rm.cf ? 0x0001 : 0) | (rm.zf ? 0x0040 : 0));
    c.es = rm.es;
    c.ds = rm.ds;
}

// 0300h (simulate an interrupt), 0301h (call a procedure with a far return
// frame), 0302h (with an interrupt return frame), with the call structure
// at ES:(E)DI.
void real_mode_call(Regs& r, std::uint16_t function) {
    std::uint8_t* s = es_di(r);
    if (!s) return fail(r, error_invalid_value);
    RealModeCall c;
    // Works on a copy of the program's structure; it is written back only at the end, so a call
    // that finds no code leaves the structure as it was.
    record_read(real_mode_call_codec(), c, s);
    // Words of the protected-mode stack to copy: this host's protected-mode
    // stack is not in the machine's memory, so a caller puts its arguments
    // on the real-mode stack itself.
    if (function != 0x0300 && r.c.x() != 0)
        log_unsupported("DPMI host", "copying protected-mode stack words to a real-mode call (CX of 0301h/0302h)");
    Regs rm = real_mode_regs(c);
    {
        // Lives for the inner block only, so it is gone before the registers are stored.
        HostStack stack(rm);
        if (function == 0x0300) {
            // The first handler has the first say; int86 runs the interrupt only when it answers
            // false.
            if (!real_mode_interrupt(r.b.l(), rm, c.flags)) int86(r.b.l(), rm);
        } else {
            bool ran = false;
            if (function == 0x0301) {
                ran = far_call(c.cs, c.ip, rm);
            } else {
                // An interrupt return frame: the flags above the far one.
                std::uint16_t sp = rm.sp;
                // Two bytes for the flags word go on the real-mode stack before the far call. The
                // word is 0202h (interrupts enabled, and the bit that always reads as one) plus
                // the caller's carry.
                rm.sp = static_cast<std::uint16_t>(rm.sp - 2);
                mem_write16(seg_off(rm.ss, rm.sp), static_cast<std::uint16_t>(0x0202 | (rm.cf ? 1 : 0)));
                ran = far_call(c.cs, c.ip, rm);
                // Put back from the saved value, whatever the called code did with the flags word.
                rm.sp = sp;
            }
            if (!ran) {
                log_unsupported("DPMI host", "a real-mode call to an address where no real-mode code is registered (" +
                                                 hex_code(c.cs, 4) + ":" + hex_code(c.ip, 4) + ")");
                return fail(r, error_invalid_value);
            }
        }
    }
    store_real_mode_regs(rm, c);
    record_write(real_mode_call_codec(), c, s);
    r.cf = false;
}

void free_memory_information(Regs& r) {
    std::uint8_t* p = es_di(r);
    if (!p) return fail(r, error_invalid_value);
    // A profile can fix the amount reported; -1, the default, asks the heap instead. That figure
    // is capped at FFFFF000h, a whole number of pages that still fits the 32-bit field.
    long budget = machine().profile.get_int_in("dpmi.free_memory", -1, -1, 0x7FFFFFFF);
    std::uint32_t largest = budget >= 0 ? static_cast<std::uint32_t>(budget)
                                        : static_cast<std::uint32_t>(std::min<std::size_t>(crt::heap_available(), 0xFFFFF000u));
    // All page counts derive from this one: 8 MB gives 2048 pages, and the fields with 256 more (1
    // MB) then read 2304.
    std::uint32_t pages = largest / 4096;
    FreeMemoryInfo info;
    info.largest_block = largest;
    info.max_unlocked_pages = pages;
    info.max_locked_pages = pages;
    info.linear_pages = pages + 256;
    info.unlocked_pages = pages + 256;
    info.free_pages = pages;
    info.physical_pages = pages + 256;
    info.free_linear_pages = pages + 256;
    info.paging_file_pages = 0;
    record_write(free_memory_info_codec(), info, p);
    r.cf = false;
}

// Nothing is pinned: the region is only noted, for locked_regions() to count. The address comes in
// BX:CX and the size in SI:DI.
void lock(Regs& r, bool unlock) {
    Host& h = host();
    std::uint32_t addr = pair32(r.b.x(), r.c.x());
    std::uint32_t size = pair32(r.si(), r.di());
    if (unlock) {
        // Only an exact pair of address and size is taken off, and one entry at a time; unlocking
        // a region that was never locked still succeeds.
        auto it = std::find(h.locks.begin(), h.locks.end(), std::make_pair(addr, size));
        if (it != h.locks.end()) h.locks.erase(it);
        r.cf = false;
        return;
    }
    // Decided before the countdown below, so that fail_next_locks(1) refuses exactly one request.
    bool refuse = h.fail_locks > 0 || (h.lock_fail_after >= 0 && h.locks_granted >= h.lock_fail_after);
    if (h.fail_locks > 0) --h.fail_locks;
    if (refuse) return fail(r, error_invalid_linear);
    ++h.locks_granted;
    h.locks.emplace_back(addr, size);
    r.cf = false;
}

}  // namespace

// Gives a program an address for a handler that is a host function: the selector is the flat code
// selector, the offset a token, not memory to jump to. The third handler registered gets
// 00100020h.
FarHandler far_handler(Vector handler) {
    if (!handler) return {};
    Host& h = host();
    h.handlers.push_back(std::move(handler));
    return {code_selector, token_base + static_cast<std::uint32_t>(h.handlers.size() - 1) * 16};
}

// Turns an address from far_handler back into its handler. 0:0 succeeds with an empty one, which
// clears a vector; anything that is not a token handed out answers false and leaves `out` alone.
bool handler_at(std::uint16_t selector, std::uint32_t offset, Vector& out) {
    if (selector == 0 && offset == 0) {
        out = nullptr;
        return true;
    }
    Host& h = host();
    if (selector != code_selector || offset < token_base || (offset - token_base) % 16) return false;
    size_t i = (offset - token_base) / 16;
    if (i >= h.handlers.size()) return false;
    out = h.handlers[i];
    return true;
}

const Descriptor* descriptor(std::uint16_t selector) { return slot(selector); }

// The table is built on the first call and shared afterwards. Its offsets are the layout programs
// fill in, so they cannot move with the order of the struct's fields.
const RecordCodec<RealModeCall>& real_mode_call_codec() {
    using C = RealModeCall;
    static const auto codec = record_table<C>("real_mode_call", rmcs::size, {
        field("edi", rmcs::edi, &C::edi),
        field("esi", rmcs::esi, &C::esi),
        field("ebp", rmcs::ebp, &C::ebp),
        field("reserved", rmcs::ebp + 4, &C::reserved),
        field("ebx", rmcs::ebx, &C::ebx),
        field("edx", rmcs::edx, &C::edx),
        field("ecx", rmcs::ecx, &C::ecx),
        field("eax", rmcs::eax, &C::eax),
        field("flags", rmcs::flags, &C::flags),
        field("es", rmcs::es, &C::es),
        field("ds", rmcs::ds, &C::ds),
        field("fs", rmcs::fs, &C::fs),
        field("gs", rmcs::gs, &C::gs),
        field("ip", rmcs::ip, &C::ip),
        field("cs", rmcs::cs, &C::cs),
        field("sp", rmcs::sp, &C::sp),
        field("ss", rmcs::ss, &C::ss),
    });
    return codec;
}

const RecordCodec<FreeMemoryInfo>& free_memory_info_codec() {
    using F = FreeMemoryInfo;
    static const auto codec = record_table<F>("free_memory_info", 0x30, {
        field("largest_block", 0x00, &F::largest_block),
        field("max_unlocked_pages", 0x04, &F::max_unlocked_pages),
        field("max_locked_pages", 0x08, &F::max_locked_pages),
        field("linear_pages", 0x0C, &F::linear_pages),
        field("unlocked_pages", 0x10, &F::unlocked_pages),
        field("free_pages", 0x14, &F::free_pages),
        field("physical_pages", 0x18, &F::physical_pages),
        field("free_linear_pages", 0x1C, &F::free_linear_pages),
        field("paging_file_pages", 0x20, &F::paging_file_pages),
        field("reserved", 0x24, &F::reserved),
    });
    return codec;
}

// Two far pointers of a 32-bit offset and a 16-bit selector, packed without padding: 6 bytes each,
// 12 in all.
const RecordCodec<ExecParams>& exec_params_codec() {
    using E = ExecParams;
    static const auto codec = record_table<E>("exec_params", 12, {
        field("environment_offset", 0x00, &E::environment_offset),
        field("environment_selector", 0x04, &E::environment_selector),
        field("tail_offset", 0x06, &E::tail_offset),
        field("tail_selector", 0x0A, &E::tail_selector),
    });
    return codec;
}

int locked_regions() { return static_cast<int>(host().locks.size()); }

void fail_next_locks(int n) { host().fail_locks = n; }

// Dispatches on AX. Carry is cleared first, so a case that just breaks has succeeded; each failure
// leaves through fail(), which sets carry and the code.
void int31(Regs& r) {
    Host& h = host();
    r.cf = false;
    switch (r.a.x()) {
    case 0x0000: {  // allocate descriptors
        // A count of 0 is taken as 1.
        int n = std::max<int>(1, r.c.x());
        int i = allocate(n);
        if (i < 0) return fail(r, error_descriptor_unavailable);
        r.a.x(selector_of(i));
        break;
    }
    case 0x0001: {  // free descriptor
        if (!slot(r.b.x()) || r.b.x() == code_selector || r.b.x() == data_selector) return fail(r, error_invalid_selector);
        free_selector(r.b.x());
        break;
    }
    case 0x0002: {  // segment to descriptor
        // Asked again for a segment it has already mapped, it answers the same selector and uses
        // up no further descriptor.
        auto it = h.real_segments.find(r.b.x());
        if (it != h.real_segments.end()) {
            r.a.x(it->second);
            break;
        }
        int i = allocate(1);
        if (i < 0) return fail(r, error_descriptor_unavailable);
        h.table[static_cast<size_t>(i)].base = std::uint32_t(r.b.x()) * 16;
        h.table[static_cast<size_t>(i)].limit = 0xFFFF;
        h.table[static_cast<size_t>(i)].extended = 0;
        h.real_segments[r.b.x()] = selector_of(i);
        r.a.x(selector_of(i));
        break;
    }
    // The distance between neighbouring selectors, one index shifted left by 3, with which a
    // program walks the run 0000h gave it.
    case 0x0003: r.a.x(8); break;
    case 0x0004:
    case 0x0005: break;  // lock and unlock a selector's memory: nothing moves here
    case 0x0006: {
        const Descriptor* d = slot(r.b.x());
        if (!d) return fail(r, error_invalid_selector);
        r.c.x(static_cast<std::uint16_t>(d->base >> 16));
        r.d.x(static_cast<std::uint16_t>(d->base));
        break;
    }
    case 0x0007: {
        Descriptor* d = slot(r.b.x());
        if (!d) return fail(r, error_invalid_selector);
        d->base = pair32(r.c.x(), r.d.x());
        break;
    }
    case 0x0008: {
        Descriptor* d = slot(r.b.x());
        if (!d) return fail(r, error_invalid_selector);
        std::uint32_t limit = pair32(r.c.x(), r.d.x());
        // Above 1 MB a descriptor can hold only whole pages, so the low 12 bits must be ones:
        // 1FFFFFh passes, 200000h is refused.
        if (limit > 0xFFFFF && (limit & 0xFFF) != 0xFFF) return fail(r, error_invalid_value);
        d->limit = limit;
        break;
    }
    case 0x0009: {
        Descriptor* d = slot(r.b.x());
        if (!d) return fail(r, error_invalid_selector);
        if (!rights_ok(r.c.l())) return fail(r, error_invalid_value);
        d->rights = r.c.l();
        // The granularity bit (80h) is dropped, as the limit alone decides it.
        d->extended = r.c.h() & 0x70;
        break;
    }
    case 0x000A: {  // alias: a data descriptor over a code segment
        const Descriptor* d = slot(r.b.x());
        if (!d) return fail(r, error_invalid_selector);
        // Copied by value before allocate(), which may grow the table and leave `d` dangling. The
        // alias is thus a snapshot: later changes to the original do not reach it.
        Descriptor copy = *d;
        int i = allocate(1);
        if (i < 0) return fail(r, error_descriptor_unavailable);
        // Keeps present, ring and segment bits and makes the type writable data: FAh becomes F2h.
        copy.rights = static_cast<std::uint8_t>((copy.rights & 0xF0) | 0x02);
        host().table[static_cast<size_t>(i)] = copy;
        r.a.x(selector_of(i));
        break;
    }
    case 0x000B: {
        const Descriptor* d = slot(r.b.x());
        std::uint8_t* p = es_di(r);
        if (!d) return fail(r, error_invalid_selector);
        if (!p) return fail(r, error_invalid_value);
        encode(*d, p);
        break;
    }
    case 0x000C: {
        Descriptor* d = slot(r.b.x());
        std::uint8_t* p = es_di(r);
        if (!d) return fail(r, error_invalid_selector);
        if (!p) return fail(r, error_invalid_value);
        Descriptor nd = decode(p);
        // Checked before the entry is touched, so a refused descriptor leaves the old one in
        // force.
        if (!rights_ok(nd.rights)) return fail(r, error_invalid_value);
        *d = nd;
        break;
    }
    case 0x0100: {
        std::uint16_t seg = 0, largest = 0;
        // Non-zero is DOS's refusal; BX then tells the program the largest block it could ask for
        // instead.
        if (dos::mem_alloc(r.b.x(), seg, largest)) {
            r.b.x(largest);
            return fail(r, 0x0008);
        }
        std::uint16_t sel = new_dos_selector(seg, r.b.x());
        if (!sel) {
            // Without a selector the program could never free the block, so the memory goes back
            // to DOS.
            dos::mem_free(seg);
            return fail(r, error_descriptor_unavailable);
        }
        r.a.x(seg);
        r.d.x(sel);
        break;
    }
    case 0x0101: {
        auto it = h.dos_blocks.find(r.d.x());
        if (it == h.dos_blocks.end()) return fail(r, error_invalid_selector);
        dos::mem_free(it->second);
        // The map entry is erased last, because the iterator supplies both the segment and the
        // selector.
        free_selector(it->first);
        h.dos_blocks.erase(it);
        break;
    }
    case 0x0102: {
        auto it = h.dos_blocks.find(r.d.x());
        if (it == h.dos_blocks.end()) return fail(r, error_invalid_selector);
        std::uint16_t largest = 0;
        if (dos::mem_resize(it->second, r.b.x(), largest)) {
            r.b.x(largest);
            return fail(r, 0x0008);
        }
        // The limit follows the new size only once DOS has agreed to it: 20h paragraphs give 1FFh.
        slot(it->first)->limit = std::uint32_t(r.b.x()) * 16 - 1;
        break;
    }
    case 0x0200: {
        // The real-mode vector table has four bytes for each interrupt from address 0, offset
        // first and then segment: 21h lies at 84h.
        std::uint32_t a = std::uint32_t(r.b.l()) * 4;
        r.d.x(mem_read16(a));
        r.c.x(mem_read16(a + 2));
        break;
    }
    case 0x0201: {
        std::uint32_t a = std::uint32_t(r.b.l()) * 4;
        mem_write16(a, r.d.x());
        mem_write16(a + 2, r.c.x());
        break;
    }
    case 0x0202: {
        auto it = h.exceptions.find(r.b.l());
        // An exception never set reads back as 0:0.
        r.c.x(it == h.exceptions.end() ? 0 : it->second.first);
        r.d.e = it == h.exceptions.end() ? 0 : it->second.second;
        break;
    }
    case 0x0203:
        if (r.b.l() > 0x1F) return fail(r, error_invalid_value);
        h.exceptions[r.b.l()] = {r.c.x(), r.d.e};
        break;
    case 0x0204: {
        // The vector's handler is registered anew on each call, so asking twice gives two
        // different offsets, both of which 0205h accepts.
        FarHandler f = far_handler(get_vector(r.b.l()));
        r.c.x(f.selector);
        r.d.e = f.offset;
        break;
    }
    case 0x0205: {
        Vector v;
        if (!handler_at(r.c.x(), r.d.e, v)) return fail(r, error_invalid_selector);
        set_vector(r.b.l(), std::move(v));
        break;
    }
    case 0x0300:
    case 0x0301:
    case 0x0302: real_mode_call(r, r.a.x()); break;
    case 0x0400:
        r.a.x(0x005A);  // version 0.90
        r.b.x(0x0001);  // a 32-bit host
        r.c.l(4);       // a 486
        r.d.h(0x08);    // master PIC base
        r.d.l(0x70);    // slave PIC base
        break;
    case 0x0500: free_memory_information(r); break;
    case 0x0600: lock(r, false); break;
    case 0x0601: lock(r, true); break;
    case 0x0604: r.b.x(0); r.c.x(4096); break;  // page size
    default:
        log_unsupported("DPMI host", "function " + hex_code(r.a.x(), 4) + " (int 31h)");
        return fail(r, error_unsupported);
    }
}

namespace {

// An offset and selector of the program's as a linear address in the
// megabyte; false when they name memory outside it or no selector.
bool linear_of(std::uint16_t selector, std::uint32_t offset, std::uint32_t& out) {
    const Descriptor* d = slot(selector);
    if (!d) return false;
    // Added in 64 bits so that a high base cannot wrap round into the megabyte: FFFFFFF0h + 20h
    // stays above it and is refused.
    std::uint64_t a = std::uint64_t(d->base) + offset;
    if (a >= ram_size) return false;
    out = static_cast<std::uint32_t>(a);
    return true;
}

// DOS exec from protected mode: the extender turns its parameter block of
// offsets and selectors into what DOS takes.
void dos_exec_call(Regs& r) {
    const auto* block = static_cast<const std::uint8_t*>(r.es_ebx);
    if (r.a.l() != 0x00 || !block || !r.ds_edx) {
        r.cf = true;
        r.a.x(r.a.l() != 0x00 ? dos::invalid_function : dos::invalid_data);
        return;
    }
    ExecParams p;
    record_read(exec_params_codec(), p, block);
    dos::ExecRequest q;
    const auto* path = static_cast<const char*>(r.ds_edx);
    // Stops at the terminator or after 260 characters, so a path without an end cannot run on
    // through memory.
    for (size_t i = 0; i < 260 && path[i]; ++i) q.path += path[i];
    std::uint32_t env = 0, tail = 0;
    // Selector 0 means the child gets its parent's environment; the offset is then not looked at.
    q.inherit_environment = p.environment_selector == 0;
    if ((!q.inherit_environment && !linear_of(p.environment_selector, p.environment_offset, env)) ||
        !linear_of(p.tail_selector, p.tail_offset, tail)) {
        r.cf = true;
        r.a.x(dos::invalid_data);
        return;
    }
    if (!q.inherit_environment) q.environment = dos::environment_block_at(env);
    q.tail = dos::command_tail_at(tail);
    std::uint16_t e = dos::exec_program(q);
    r.cf = e != dos::ok;
    if (e) r.a.x(e);
}

// 25h and 35h for a protected-mode caller. Vectors hold host functions, so addresses pass through
// handler_at on the way in and far_handler on the way out, in ES:EBX.
void dos_vector_call(Regs& r) {
    std::uint8_t n = r.a.l();
    if (r.a.h() == 0x25) {
        Vector v;
        if (handler_at(r.ds, r.d.e, v)) set_vector(n, std::move(v));
        return;
    }
    FarHandler h = far_handler(get_vector(n));
    r.es = h.selector;
    r.b.e = h.offset;
}

}  // namespace

void install_dpmi(Machine& m) {
    // Must come first: the functions here reach the host through host(), which throws until the
    // device exists.
    Host& h = add_device<Host>();
    h.lock_fail_after = m.profile.get_int_in("dpmi.lock_fail_after", -1, -1, 0x7FFFFFFF);
    check_multiplex_settings(m.profile);
    // The program's flat code and data segments.
    h.table.resize(3);
    h.used.assign(3, false);
    // Both selectors get base 0 and a 4 GB limit, so an offset equals the flat address. FAh is
    // readable code and F2h writable data, both present and in ring 3; 40h marks them 32-bit.
    for (std::uint16_t sel : {code_selector, data_selector}) {
        size_t i = sel >> 3;
        h.used[i] = true;
        h.table[i] = Descriptor{0, 0xFFFFFFFF, static_cast<std::uint8_t>(sel == code_selector ? 0xFA : 0xF2), 0x40};
    }
    m.vectors[0x31] = int31;
    // As an extender does, it stands between a protected-mode program and
    // DOS: it answers the calls that carry a handler's address (25h set
    // vector, 35h get vector), since only it knows those addresses, and
    // turns the real-mode addresses DOS answers with into the program's
    // selectors (2Fh the transfer area, 34h the InDOS flag).
    h.dos_int21 = m.vectors[0x21];
    // The order of the tests matters: calls with handler addresses and exec never reach DOS in
    // protected mode, while real-mode callers go straight through and get DOS's answer unchanged.
    m.vectors[0x21] = [hp = &h](Regs& r) {
        // Saved before DOS runs, since its answer may overwrite AH and the tests after the call
        // still need the function number.
        const std::uint8_t function = r.a.h();
        if (!r.real_mode && (function == 0x25 || function == 0x35)) return dos_vector_call(r);
        if (!r.real_mode && function == 0x4B) return dos_exec_call(r);
        if (hp->dos_int21) hp->dos_int21(r);
        if (r.real_mode) return;
        if (function == 0x2F) r.es = data_selector;  // the flat address is in es_edi
        if (function == 0x34) {
            // Must precede the change of ES, which still holds the real-mode segment here:
            // 0050:0020 becomes the flat address 520h.
            r.b.e = seg_off(r.es, r.b.x());
            r.es = data_selector;
        }
    };
    // A driver fitted earlier keeps the multiplex functions that are not ours.
    h.int2f_before = m.vectors[0x2F];
    // Our multiplex functions get the call first, and the earlier handler sees only those that
    // int2f declines.
    m.vectors[0x2F] = [hp = &h](Regs& r) {
        if (!int2f(r) && hp->int2f_before) hp->int2f_before(r);
    };
    fit_ems(m);
    install_real_mode_code(m);
}

}  // namespace pc::dpmi
