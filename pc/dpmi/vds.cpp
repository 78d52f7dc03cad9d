/*
 * Puts a handler on interrupt 4Bh that answers the functions with AH = 81h and passes the others
 * to the handler it replaced. install_vds adds the Vds device, which keeps that earlier vector and
 * the disable counts, before it sets the new vector. int4b then picks lock or translation by AL,
 * and each reports through the carry flag, with an error code in AL on failure.
 */
#include "pc/dpmi/vds.h"

#include <array>

#include "pc/dpmi/dpmi.h"
#include "pc/log.h"
#include "pc/machine.h"
#include "pc/service_blocks.h"

namespace pc {

namespace {

constexpr const char* device_name = "Virtual DMA Services";

// Error codes in AL with the carry set.
enum : std::uint8_t {
    vds_invalid_region = 0x07,
    vds_not_locked = 0x08,
    vds_invalid_channel = 0x0C,
    vds_count_overflow = 0x0D,
    vds_count_underflow = 0x0E,
    vds_unsupported = 0x0F,
};

struct Vds {
    std::array<int, 8> disabled{};  // translation disables by channel
    Vector before;
};

// Null before boot and on a machine without the device, which vds_translation_disables turns into
// a count of 0.
Vds* vds() { return machine_booted() ? find_device<Vds>() : nullptr; }

void fail(Regs& r, std::uint8_t code) {
    r.cf = true;
    r.a.l(code);
}

// The region's linear address: the segment from real mode, the selector's
// base from protected mode.
bool region_address(const Regs& r, const VdsDescriptor& d, std::uint32_t& linear) {
    if (r.real_mode) {
        // 2345h:0010h gives 23450h + 10h = 23460h.
        linear = std::uint32_t(d.segment) * 16 + d.offset;
        return true;
    }
    const dpmi::Descriptor* sel = dpmi::descriptor(d.segment);
    if (!sel) return false;
    linear = sel->base + d.offset;
    return true;
}

void lock(Regs& r, bool unlocking) {
    std::uint8_t* p = es_di(r);
    if (!p) return fail(r, vds_invalid_region);
    VdsDescriptor d;
    record_read(vds_descriptor_codec(), d, p);
    std::uint32_t linear = 0;
    // Added in 64 bits, so a huge size cannot wrap round and pass. A region that ends exactly at
    // ram_size is accepted.
    if (!region_address(r, d, linear) || std::uint64_t(linear) + d.size > ram_size)
        return fail(r, unlocking ? vds_not_locked : vds_invalid_region);
    if (r.d.x() & ~0x0002) log_unsupported(device_name, "lock flags " + hex_code(r.d.x(), 4) + " (DX)");
    // An unlock goes through the same region check but leaves the caller's descriptor as it was.
    if (!unlocking) {
        // Memory here is one contiguous piece: every region is its own
        // physical address, and no buffer is needed.
        d.physical = linear;
        d.buffer_id = 0;
        record_write(vds_descriptor_codec(), d, p);
    }
    r.cf = false;
}

void translation(Regs& r, bool enable) {
    Vds* v = vds();
    unsigned channel = r.b.x();
    if (channel > 7) return fail(r, vds_invalid_channel);
    int& n = v->disabled[channel];
    // Both limits are tested before the change, so a count stays within 0 to 255 and a refused
    // call leaves it alone.
    if (enable && n == 0) return fail(r, vds_count_underflow);
    if (!enable && n == 255) return fail(r, vds_count_overflow);
    n += enable ? -1 : 1;
    r.cf = false;
}

void int4b(Regs& r) {
    if (r.a.h() != 0x81) {
        // With no earlier handler the registers go back untouched, carry included.
        if (Vds* v = vds(); v && v->before) v->before(r);
        return;
    }
    switch (r.a.l()) {
        case 0x03: lock(r, false); break;
        case 0x04: lock(r, true); break;
        case 0x0B: translation(r, false); break;
        case 0x0C: translation(r, true); break;
        default:
            log_unsupported(device_name, "function " + hex_code(r.a.x(), 4) + " (int 4Bh)");
            fail(r, vds_unsupported);
            break;
    }
}

}  // namespace

const RecordCodec<VdsDescriptor>& vds_descriptor_codec() {
    using D = VdsDescriptor;
    static const auto codec = record_table<D>("vds_descriptor", 16, {
        field("size", 0x00, &D::size),
        field("offset", 0x04, &D::offset),
        field("segment", 0x08, &D::segment),
        field("buffer_id", 0x0A, &D::buffer_id),
        field("physical", 0x0C, &D::physical),
    });
    return codec;
}

int vds_translation_disables(int channel) {
    Vds* v = vds();
    return v && channel >= 0 && channel < 8 ? v->disabled[std::size_t(channel)] : 0;
}

void install_vds(Machine& m) {
    if (!m.profile.get_bool("vds", false)) return;
    Vds& v = add_device<Vds>();
    // Saved before the vector is replaced; read afterwards it would be int4b itself, which would
    // then call itself without end.
    v.before = m.vectors[0x4B];
    m.vectors[0x4B] = int4b;
    m.ram[bda + 0x7B] |= 0x20;
}

}  // namespace pc
