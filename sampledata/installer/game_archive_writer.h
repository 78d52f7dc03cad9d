// Writes the park game's self-unpacking archive (pc/shell/game_archive_format.h).
// Header-only, so that the disk generator and the tests of the machine's
// unpacker build their archives with the same code.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/shell/game_archive_format.h"

namespace game_archive {

struct File {
    std::string name;  // relative DOS path, e.g. "DATA\\LANG0-0.DAT"; "SAVE\\" a directory
    std::vector<std::uint8_t> bytes;
};

// Refuses (std::invalid_argument) what an unpacker would refuse: a name that
// breaks the rules, the same name twice, too many or too large files.
inline std::vector<std::uint8_t> write_archive(const std::vector<File>& files) {
    if (files.size() > max_files) throw std::invalid_argument("game archive: too many files");
    std::uint64_t data_size = 0;
    std::vector<std::string> seen;
    for (const File& f : files) {
        if (!name_ok(f.name)) throw std::invalid_argument("game archive: bad file name " + f.name);
        if (is_directory_name(f.name) && !f.bytes.empty())
            throw std::invalid_argument("game archive: directory " + f.name + " with bytes");
        std::string up;
        for (char c : f.name) up += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
        if (is_directory_name(up)) up.pop_back();
        for (const std::string& s : seen)
            if (s == up) throw std::invalid_argument("game archive: " + f.name + " twice");
        seen.push_back(up);
        data_size += f.bytes.size();
    }
    if (data_size > 0xFFFFFFFFu) throw std::invalid_argument("game archive: too large");

    std::vector<std::uint8_t> out(header_size + files.size() * entry_size);
    Header h;
    signature.copy(h.signature, sizeof h.signature);
    h.version = version;
    h.file_count = static_cast<std::uint32_t>(files.size());
    h.data_size = static_cast<std::uint32_t>(data_size);
    pc::record_write(header_codec(), h, out.data());
    for (std::size_t i = 0; i < files.size(); ++i) {
        Entry e;
        set_field_name(e, files[i].name);
        e.size = static_cast<std::uint32_t>(files[i].bytes.size());
        e.crc = crc32(files[i].bytes.data(), files[i].bytes.size());
        pc::record_write(entry_codec(), e, out.data() + header_size + i * entry_size);
    }
    out.reserve(out.size() + data_size);
    for (const File& f : files) out.insert(out.end(), f.bytes.begin(), f.bytes.end());
    return out;
}

}  // namespace game_archive
