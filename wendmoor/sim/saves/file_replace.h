// Replacing one of the game's files (a slot's saved game, RECORD.GAM,
// END.INF) so that a full disk, a write error or a machine switched off
// half-way never leaves the player without it: the new contents go to a
// copy beside it, the old file is moved aside only when the copy is whole
// and closed, and it is removed only once the copy stands under its name.
// DOS renames onto a free name only, so for a moment neither file bears the
// name; the start-up recovery puts the complete one back.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace wendmoor {

// The step a replace stopped at; the old file is then as it was.
enum class ReplaceFault : std::uint8_t {
    none,
    create,   // the new copy could not be created
    write,    // a write did not take all its bytes
    close,    // the close, where the bytes reach the disk, failed
    aside,    // the old file could not be moved aside
    in_place  // the new copy could not take the name
};

struct ReplaceResult {
    ReplaceFault fault = ReplaceFault::none;
    int error = 0;  // the run-time's errno at the failure (0 for a short write)
    explicit operator bool() const { return fault == ReplaceFault::none; }
};

// The copies beside a name: the new one being written, the old one kept
// aside. The last letter of the extension becomes '$' and '~' (a name
// without extension gets ".$" and ".~"), so each file has copies of its
// own and the names stay 8.3.
std::string replace_new_name(const std::string& name);
std::string replace_old_name(const std::string& name);

// Writes `bytes` as the file `name` (a path of the run-time) in place of
// what was there.
ReplaceResult file_replace(const std::string& name, std::span<const std::uint8_t> bytes);

// Why a replace failed, in the game's words: "the disk is full", ...
const char* replace_fault_words(const ReplaceResult& r);

// At start-up, for one name: when its file is missing, the new copy takes
// the name if `whole` finds it complete, else the kept old copy does; then
// the copies left over beside the name are removed.
using WholeCheck = bool (*)(std::span<const std::uint8_t> bytes);
void file_replace_recover(const std::string& name, WholeCheck whole);

}  // namespace wendmoor
