/*
 * Codes images as runs of clear and solid pixels for a sprite bank, and builds the linked tables
 * that play those sprites as animations. A sprite's entry number goes into a Part; frame() chains
 * the parts as elements and hands back a frame index, and animation() joins such indices into a
 * ring. The tables refer to one another by index, so records are appended and must keep their
 * places. The bytes functions then turn the tables into file contents.
 */
#include "sampledata/wendmoor/sprite_writer.h"

#include <algorithm>
#include <stdexcept>

#include "pc/record_codec.h"
#include "wendmoor/platform/sprite_bank.h"

namespace sampledata::wendmoor {

std::vector<std::uint8_t> sprite_rows(const Image& image) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < image.height; ++y) {
        // One pass codes a clear run and the solid run after it. The row -1, -1, 5, 7, -1 becomes
        // 254, 2, 5, 7, 0: skip two, draw two, end.
        for (int x = 0;;) {
            int clear = 0;
            while (x + clear < image.width && image.at(x + clear, y) < 0) ++clear;
            if (x + clear == image.width) break;  // the rest of the row is clear
            // A signed byte reaches down to -128, so 300 clear pixels become skips of 128, 128 and
            // 44.
            for (int left = clear; left > 0; left -= 128) out.push_back(std::uint8_t(-std::min(left, 128)));
            x += clear;
            int solid = 0;
            while (x + solid < image.width && image.at(x + solid, y) >= 0) ++solid;
            for (int left = solid; left > 0;) {
                const int n = std::min(left, 127);
                out.push_back(std::uint8_t(n));
                for (int i = 0; i < n; ++i) out.push_back(std::uint8_t(image.at(x + i, y)));
                x += n;
                left -= n;
            }
        }
        out.push_back(0);
    }
    return out;
}

int SpriteBankWriter::add(const Image& image) {
    if (image.width > 255 || image.height > 255) throw std::invalid_argument("sprite larger than 255 x 255");
    // Taken before tab grows, so it numbers the new record; dat.size() likewise gives the offset
    // where the rows will start.
    const int entry = count();
    ::wendmoor::SpriteTabRecord r{std::uint32_t(dat.size()), std::uint8_t(image.width), std::uint8_t(image.height)};
    const std::vector<std::uint8_t> rows = sprite_rows(image);
    dat.insert(dat.end(), rows.begin(), rows.end());
    const std::size_t at = tab.size();
    tab.resize(at + 6);
    pc::record_write(::wendmoor::sprite_tab_codec(), r, tab.data() + at);
    return entry;
}

std::uint16_t AnimWriter::frame(const std::vector<Part>& parts, int width, int height) {
    ::wendmoor::AnimFrame f;
    // The tables hold the units of the 320x200 view, twice the pixels: the
    // game starts in that mode without converting them.
    f.width = std::uint8_t(std::clamp(2 * width, 0, 255));
    f.height = std::uint8_t(std::clamp(2 * height, 0, 255));
    std::uint16_t previous = 0;
    for (const Part& p : parts) {
        const std::uint16_t index = std::uint16_t(elements.size());
        // The sprite is stored as the byte offset of its record in tab: entry 3 becomes 18.
        elements.push_back({std::uint16_t(p.sprite_entry * 6), std::int16_t(2 * p.x), std::int16_t(2 * p.y), p.flags, 0});
        // Element 0 is a placeholder, so previous is 0 just for the first part, which the frame
        // itself points to.
        if (previous) elements[previous].next = index;
        else f.first_element = index;
        previous = index;
    }
    frames.push_back(f);
    return std::uint16_t(frames.size() - 1);
}

void AnimWriter::animation(int number, const std::vector<std::uint16_t>& in_order) {
    if (number < 0 || in_order.empty()) return;
    // Numbers passed over get start 0, the empty frame.
    if (starts.size() <= std::size_t(number)) starts.resize(std::size_t(number) + 1, 0);
    starts[std::size_t(number)] = in_order.front();
    for (std::size_t i = 0; i < in_order.size(); ++i) {
        ::wendmoor::AnimFrame& f = frames[in_order[i]];
        const bool last = i + 1 == in_order.size();
        // Frames 4, 5, 6 link 4 to 5, 5 to 6 and 6 back to 4. The link is kept in the frame, so
        // using a frame in a second animation replaces its link in the first.
        f.next = last ? in_order.front() : in_order[i + 1];
        if (last) f.flags |= ::wendmoor::frame_last;
    }
}

std::vector<std::uint8_t> AnimWriter::frames_bytes() const {
    std::vector<std::uint8_t> out(frames.size() * ::wendmoor::anim_frame_size);
    for (std::size_t i = 0; i < frames.size(); ++i)
        pc::record_write(::wendmoor::anim_frame_codec(), frames[i], out.data() + i * ::wendmoor::anim_frame_size);
    return out;
}

std::vector<std::uint8_t> AnimWriter::elements_bytes() const {
    std::vector<std::uint8_t> out(elements.size() * ::wendmoor::anim_element_size);
    for (std::size_t i = 0; i < elements.size(); ++i)
        pc::record_write(::wendmoor::anim_element_codec(), elements[i], out.data() + i * ::wendmoor::anim_element_size);
    return out;
}

std::vector<std::uint8_t> AnimWriter::starts_bytes() const {
    std::vector<std::uint8_t> out;
    for (std::uint16_t s : starts) pc::append_le(out, s, 2);
    return out;
}

}  // namespace sampledata::wendmoor
