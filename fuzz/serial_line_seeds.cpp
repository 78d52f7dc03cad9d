/*
 * Writes what a peer would send: a hello naming the kind of line, then stamped frames, joined into
 * one string. Whole sessions come first; later seeds send bytes with no hello, a hello for the
 * other line, and stamps that run backwards or lie far ahead.
 */
#include "fuzz/support/seeds.h"
#include "pc/serial/line_wire.h"

namespace {

std::string frame(pc::LineFrame::Type type, pc::Time stamp, std::uint8_t value = 0, std::uint16_t divisor = 0) {
    pc::LineFrame f;
    f.type = type;
    f.stamp = stamp;
    f.value = value;
    f.divisor = divisor;
    return pc::line_frame_bytes(f);
}

std::string hello(pc::LineKind kind) {
    pc::LineHello h;
    h.kind = kind;
    return pc::line_hello_bytes(h);
}

}  // namespace

FUZZ_SEEDS(serial_line) {
    using F = pc::LineFrame;
    constexpr pc::Time ms = pc::ns_per_ms;
    // Byte 0: bit 0 the line (0 a cable, 1 the telephone), bits 1-4 the read size - 1.
    std::string cable = hello(pc::LineKind::cable) + frame(F::format, 0, 0x03, 12) + frame(F::signals, 0, 0x03);
    // Divisor 12 gives 115200 / 12 = 9600 baud, where a character of 10 bits takes 1041667 ns: the
    // stamps are back to back.
    for (int i = 0; i < 8; ++i) cable += frame(F::data, 1 * ms + i * 1041667, std::uint8_t('a' + i));
    cable += frame(F::time, 12 * ms) + frame(F::signals, 13 * ms, 0x00);
    sink.add("cable", "\x1E" + cable);
    sink.add("cable-byte-by-byte", "\x00" + cable);
    sink.add("cable-other-rate", "\x1E" + hello(pc::LineKind::cable) + frame(F::format, 0, 0x1B, 3) +
                                     frame(F::data, 1 * ms, 'x'));
    std::string call = hello(pc::LineKind::phone) + frame(F::ring, 0);
    for (int i = 0; i < 5; ++i) call += frame(F::data, 2 * ms + i * 260417, std::uint8_t("hello"[i]));
    call += frame(F::hang_up, 10 * ms) + frame(F::ring, 11 * ms) + frame(F::hang_up, 12 * ms);
    sink.add("call", "\x1F" + call);
    // 0x05 is binary 00101: bit 0 picks the telephone, and bits 1-4 hold 2, so 3 bytes a read.
    sink.add("call-in-threes", "\x05" + call);
    sink.add("garbage", "\x1E" "GET / HTTP/1.0\r\n\r\n");
    // Bit 0 of 0x1F picks the telephone line, but the hello says cable.
    sink.add("wrong-kind", "\x1F" + hello(pc::LineKind::cable));
    sink.add("time-backwards", "\x1E" + hello(pc::LineKind::cable) + frame(F::data, 5 * ms, 'a') + frame(F::data, 4 * ms, 'b'));
    sink.add("far-future", "\x1E" + hello(pc::LineKind::cable) + frame(F::data, (pc::Time(1) << 62) - 1, 'a'));
}
