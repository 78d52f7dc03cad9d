/*
 * Turns hellos and frames into byte strings and takes a peer's bytes apart again. The writers
 * check nothing; LineReader does the checking on the way in. Its feed() appends to a buffer and
 * next() yields one item per call, the hello first, keeping in at_ how far it has got and in
 * last_stamp_ the floor for the next stamp. A failed check goes through fail(), after which feed()
 * ignores bytes and next() returns bad. The layouts in line_frame_bytes are repeated in frame_size
 * and in next(), so the three must change together.
 */
#include "pc/serial/line_wire.h"

#include <algorithm>
#include <cstring>

#include "pc/log.h"

namespace pc {

namespace {

constexpr char magic[6] = {'p', 'c', 'l', 'i', 'n', 'e'};
constexpr std::uint8_t version = 1;

// Least significant byte first, whatever the host's own order: 0x0102 goes out as 02 01 and six
// zero bytes. get64 is the inverse.
void put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint64_t get64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The length of a frame of this type, 0 for a type there is not.
std::size_t frame_size(std::uint8_t type) {
    // Nine bytes are common to every frame, the type and the 64-bit stamp. Data and signals add
    // one byte of value; format adds two of divisor and one of value.
    switch (type) {
        case LineFrame::time:
        case LineFrame::ring:
        case LineFrame::answer:
        case LineFrame::hang_up: return 9;
        case LineFrame::data:
        case LineFrame::signals: return 10;
        case LineFrame::format: return 12;
        default: return 0;
    }
}

}  // namespace

// The offsets must stay as next() reads them: magic at 0-5, version at 6, kind at 7, the in_step
// flag at 8 and the stamp at 9-16, which together make line_hello_size.
std::string line_hello_bytes(const LineHello& hello) {
    std::string out(magic, sizeof magic);
    out += static_cast<char>(version);
    out += static_cast<char>(hello.kind);
    out += static_cast<char>(hello.in_step ? 1 : 0);
    put64(out, static_cast<std::uint64_t>(hello.stamp));
    return out;
}

std::string line_frame_bytes(const LineFrame& f) {
    std::string out(1, static_cast<char>(f.type));
    put64(out, static_cast<std::uint64_t>(f.stamp));
    if (f.type == LineFrame::data || f.type == LineFrame::signals) out += static_cast<char>(f.value);
    if (f.type == LineFrame::format) {
        // Low byte first: a divisor of 0x0180 goes out as 80 01.
        out += static_cast<char>(f.divisor & 0xFF);
        out += static_cast<char>(f.divisor >> 8);
        out += static_cast<char>(f.value);
    }
    return out;
}

bool line_frame_fits(LineKind kind, LineFrame::Type type) {
    switch (type) {
        case LineFrame::time:
        case LineFrame::data: return true;
        case LineFrame::signals:
        case LineFrame::format: return kind == LineKind::cable;
        case LineFrame::ring:
        case LineFrame::answer:
        case LineFrame::hang_up: return kind == LineKind::phone;
    }
    return false;
}

const char* line_frame_name(LineFrame::Type type) {
    switch (type) {
        case LineFrame::time: return "time";
        case LineFrame::data: return "data";
        case LineFrame::signals: return "signals";
        case LineFrame::format: return "format";
        case LineFrame::ring: return "ring";
        case LineFrame::answer: return "answer";
        case LineFrame::hang_up: return "hang-up";
    }
    return "?";
}

void LineReader::feed(const std::uint8_t* bytes, std::size_t n) {
    if (bad_ || n == 0) return;
    // Bytes already taken are erased here and not in next(), so taking several frames from one
    // read moves the buffer once.
    if (at_ > 0) {
        buf_.erase(0, at_);
        at_ = 0;
    }
    buf_.append(reinterpret_cast<const char*>(bytes), n);
}

// Keeps the first reason: once bad_ is set, next() returns before it can get here again.
LineReader::Item LineReader::fail(std::string why) {
    bad_ = true;
    why_ = std::move(why);
    buf_.clear();
    at_ = 0;
    return Item::bad;
}

// Leaves at_ alone while an item is incomplete, so the next call starts over on the same bytes.
// hello is written only when Item::hello is returned, but frame may already be partly filled when
// the answer is bad.
LineReader::Item LineReader::next(LineHello& hello, LineFrame& frame) {
    if (bad_) return Item::bad;
    const auto* p = reinterpret_cast<const std::uint8_t*>(buf_.data()) + at_;
    std::size_t left = buf_.size() - at_;
    if (!have_hello_) {
        // What is there of the hello is checked as it comes, so that a
        // peer speaking something else is told at once, not after 17 bytes.
        std::size_t k = std::min(left, sizeof magic);
        // With nothing buffered k is 0, memcmp finds no difference, and the size check below
        // answers none.
        if (std::memcmp(p, magic, k) != 0) return fail("sent something that is not a line's hello");
        if (left < line_hello_size) return Item::none;
        if (p[6] != version) return fail("speaks version " + std::to_string(p[6]) + " of the line, not 1");
        if (p[7] != std::uint8_t(LineKind::cable) && p[7] != std::uint8_t(LineKind::phone))
            return fail("said hello as a kind of line there is not (" + hex_code(p[7]) + ")");
        if (p[8] > 1) return fail("said hello with unknown flags (" + hex_code(p[8]) + ")");
        std::uint64_t stamp = get64(p + 9);
        // Compared as the unsigned number that came, before it is turned into a Time.
        if (stamp >= std::uint64_t(line_stamp_limit)) return fail("said hello with a time beyond the limit");
        hello.kind = kind_ = LineKind(p[7]);
        hello.in_step = p[8] == 1;
        hello.stamp = last_stamp_ = Time(stamp);
        have_hello_ = true;
        at_ += line_hello_size;
        return Item::hello;
    }
    if (left == 0) return Item::none;
    std::size_t size = frame_size(p[0]);
    if (size == 0) return fail("sent a frame of a type there is not (" + hex_code(p[0]) + ")");
    auto type = LineFrame::Type(p[0]);
    // The type and its fit need just the first byte, so a wrong frame is refused before the rest
    // of it arrives.
    if (!line_frame_fits(kind_, type))
        return fail(std::string("sent a ") + line_frame_name(type) + " frame, which its kind of line does not carry");
    if (left < size) return Item::none;
    std::uint64_t stamp = get64(p + 1);
    if (stamp >= std::uint64_t(line_stamp_limit)) return fail("sent a frame with a time beyond the limit");
    // Equal stamps pass: several frames may be sent at one moment.
    if (Time(stamp) < last_stamp_) return fail("sent a frame stamped before the one ahead of it");
    frame = LineFrame{};
    frame.type = type;
    frame.stamp = last_stamp_ = Time(stamp);
    if (type == LineFrame::data || type == LineFrame::signals) frame.value = p[9];
    if (type == LineFrame::signals && (frame.value & ~0x03))
        return fail("sent signals that are not DTR and RTS (" + hex_code(frame.value) + ")");
    if (type == LineFrame::format) {
        frame.divisor = static_cast<std::uint16_t>(p[9] | (p[10] << 8));
        frame.value = p[11];
        if (frame.value & ~0x3F) return fail("sent a character format with unknown bits (" + hex_code(frame.value) + ")");
    }
    at_ += size;
    return Item::frame;
}

}  // namespace pc
