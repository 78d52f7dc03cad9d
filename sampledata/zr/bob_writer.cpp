/*
 * Encodes 8-bit pictures as BOB images, a header followed by pixel data, and joins them into a
 * file. bob_image() picks the coding by kind; both run kinds go through columns_runs(), which
 * gathers the wanted columns of a row and passes them to row_runs(). The planar kind repeats this
 * for four column sets and then for the whole picture, with an offset table in front.
 * BobFile::add() returns the offset by which an image is found later.
 */
#include "sampledata/zr/bob_writer.h"

#include <stdexcept>

#include "pc/record_codec.h"
#include "zr/lib/bob.h"

namespace zrdata {

namespace {

// One row's runs: drawn runs of up to 127 bytes, skips of up to 128.
void row_runs(const std::vector<std::uint8_t>& row, std::vector<std::uint8_t>& out) {
    // Runs are collected apart because their count has to be written first. The count is of runs,
    // not bytes: the row 0, 0, 7, 8, 9 gives 2, 254, 3, 7, 8, 9.
    std::vector<std::uint8_t> runs;
    int n = 0;
    std::size_t i = 0;
    while (i < row.size()) {
        std::size_t j = i;
        if (row[i] == 0) {
            while (j < row.size() && row[j] == 0 && j - i < 128) ++j;
            runs.push_back(static_cast<std::uint8_t>(-static_cast<int>(j - i)));
        } else {
            while (j < row.size() && row[j] != 0 && j - i < 127) ++j;
            runs.push_back(static_cast<std::uint8_t>(j - i));
            runs.insert(runs.end(), row.begin() + static_cast<std::ptrdiff_t>(i), row.begin() + static_cast<std::ptrdiff_t>(j));
        }
        ++n;
        i = j;
    }
    // This happens when no column falls in the plane, as for planes 2 and 3 of a picture two
    // pixels wide.
    if (n == 0) {  // an empty row still has one run
        runs.push_back(0);
        n = 1;
    }
    if (n > 255) throw std::runtime_error("bob_runs: more than 255 runs in a row");
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), runs.begin(), runs.end());
}

// Takes every step-th column from first on: first 1 and step 4 pick columns 1, 5, 9 and so on.
std::vector<std::uint8_t> columns_runs(const Picture8& p, int first, int step) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < p.height; ++y) {
        std::vector<std::uint8_t> row;
        for (int x = first; x < p.width; x += step) row.push_back(p.at(x, y));
        row_runs(row, out);
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> bob_runs(const Picture8& picture) { return columns_runs(picture, 0, 1); }

std::vector<std::uint8_t> bob_image(const Picture8& picture, int kind, const HotSpots& hot) {
    zr::BobHeader h;
    h.width = static_cast<std::uint16_t>(picture.width);
    h.height = static_cast<std::uint16_t>(picture.height);
    h.flags = static_cast<std::uint16_t>(kind);
    h.hot1_x = hot.x1;
    h.hot1_y = hot.y1;
    h.hot2_x = hot.x2;
    h.hot2_y = hot.y2;
    std::vector<std::uint8_t> data, offsets;
    if (kind == zr::bob_kind::plain) {
        data = picture.pixels;
    } else if (kind == zr::bob_kind::runs) {
        data = bob_runs(picture);
    } else if (kind == zr::bob_kind::planar) {
        for (int plane = 0; plane < 5; ++plane) {
            // Offsets count from the start of the pixel data, not from the header, and are stored
            // low byte first.
            auto at = static_cast<std::uint16_t>(data.size());
            offsets.push_back(static_cast<std::uint8_t>(at));
            offsets.push_back(static_cast<std::uint8_t>(at >> 8));
            auto part = plane < 4 ? columns_runs(picture, plane, 4) : bob_runs(picture);
            data.insert(data.end(), part.begin(), part.end());
        }
        // Checking the final size is enough: if it fits 16 bits, so did the smaller offsets cut to
        // 16 bits above.
        if (data.size() > 0xFFFF) throw std::runtime_error("bob_image: planar image too large");
    } else {
        throw std::runtime_error("bob_image: kind must be 1, 3 or 5");
    }
    // The offset table counts as part of the header, so a planar image's header is 10 bytes
    // longer.
    h.header_size = static_cast<std::uint16_t>(zr::bob_fixed_header + offsets.size());
    std::vector<std::uint8_t> out = pc::record_encode(zr::bob_header_codec(), h);
    out.insert(out.end(), offsets.begin(), offsets.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The first image lands at offset 2, after the two leading bytes.
std::uint32_t BobFile::add(const std::vector<std::uint8_t>& image) {
    auto at = static_cast<std::uint32_t>(bytes.size());
    bytes.insert(bytes.end(), image.begin(), image.end());
    return at;
}

}  // namespace zrdata
