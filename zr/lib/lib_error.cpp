/*
 * Turns an error code into the text printed for it. The second byte of the code picks a table from
 * message_tables and the low byte, counted from 1, picks the entry in it. The order of the texts
 * is therefore part of the error codes: an entry inserted or removed in the middle shifts the
 * codes after it. The lookup reads only constant tables; lib_error is defined here but takes no
 * part in it.
 */
#include "zr/lib/lib_error.h"

#include <array>
#include <cstddef>
#include <span>

namespace zr {

LibErrorCode lib_error = err::none;

namespace {

constexpr const char* user_break_texts[] = {
    "Program interrupted by User.\n",
};

// Categories 2 and 7 are both file errors and share this table.
constexpr const char* file_texts[] = {
    "FILE ERROR: Open file: ",
    "FILE ERROR: Close file: ",
    "FILE ERROR: Read file: ",
    "FILE ERROR: Write file: ",
    "FILE ERROR: Move ptr (seek) in file: ",
    "FILE ERROR: Tell position in file: ",
    "FILE ERROR: Buffer overflow in file: ",
    "FILE ERROR: Filelength file: ",
    "FILE ERROR: Create file: ",
    "FILE ERROR: ",
};

// The parentheses hold two adjacent literals that join into one entry, number 2. A comma between
// them would make two entries and push "FORMAT ERROR: " from 303h to 304h.
constexpr const char* format_texts[] = {
    "FORMAT IDENTIFYING ERROR:\n\tProbably an incorrect extension in file: ",
    ("FORMAT DEPACKING OVERFLOW:\n\tThe maximum load address has been exceeded\n\tThe memory integrity is no more "
     "guaranteed\n\tIt concerns the file: "),
    "FORMAT ERROR: ",
};

constexpr const char* bob_texts[] = {
    "BOB ERROR: Size overflow (exceed screen size).",
    "BOB ERROR: Coordinates overflow (exceeds 32000).",
    "BOB ERROR: Left offset not available.",
    "BOB ERROR: Right offset not available.",
    "BOB ERROR: Header overflow (exceed 4096)",
    "BOB ERROR: BOB Format is TW4 in a BPP screen mode",
    "BOB ERROR: Draw table overflow (Max number of bob exceeded)",
    "BOB ERROR: You try to draw BOB without any Video Mode Set",
    "BOB ERROR: ",
};

// The order must match err::keyb_real_mode (501h) to err::xmem_reserve (505h) in the header: 504h
// has to find the reserve_B_mem() text as the fourth entry.
constexpr const char* function_texts[] = {
    "FUNCTION ERROR: Init_keyb_manager()\n\tReal mode handler requires unavaible B-mem.",
    "FUNCTION ERROR: Init_vbl_manager()\n\tReal mode handler requires unavaible B-mem.",
    "FUNCTION ERROR: Init_vm()\n\tThe Video Mode required is UNKNOWN.",
    "FUNCTION ERROR: reserve_B_mem()\n\tFunction can not reserve asked size.",
    "FUNCTION ERROR: reserve_X_mem()\n\tFunction can not reserve asked size.",
};

constexpr const char* sound_texts[] = {
    "SOUND ERROR: Module: No SoundBlaster present\n",
    "SOUND ERROR: Module: Setup error\n",
    "SOUND ERROR: Module: Multi channel error\n",
    "SOUND ERROR: Module: SoundBlaster init\n",
    "SOUND ERROR: Module: Unable to install manager\n\tMaybe that\t-NO SB present\n\t\t\t-VBL manager installed\n",
    "SOUND ERROR: Digit: Unable to install manager\n\tMaybe that\t-NO SB present\n\t\t\t-MOD manager installed\n",
    "SOUND ERROR: Digit: Cannot reserve B-mem for Buffer\n",
    "SOUND ERROR: Module: Cannot reserve B-mem for Buffer\n",
};

constexpr const char* iff_texts[] = {
    "IFF ERROR: The chunk -FORM not found in file: ",
    "IFF ERROR: The chunk -BODY not found in file: ",
    "IFF ERROR: The chunk -BMHD not found in file: ",
    "IFF ERROR: The chunk -CMAP not found in file: ",
    "IFF ERROR: The depacked size is incorrect in file: ",
    "IFF ERROR: ",
};

constexpr const char* gif_texts[] = {
    "GIF ERROR: The ID code is not found in file: ",
    "GIF ERROR: This is not GIF87A format in file: ",
    "GIF ERROR: The image width is not 320 in file: ",
    "GIF ERROR: The image height is not 200 in file: ",
    "GIF ERROR: The image colors number is not 256 in file: ",
    "GIF ERROR: The image has an anormal format in file: ",
    "GIF ERROR: The image has a local problem in file: ",
    "GIF ERROR: The image is interlaced in file: ",
    "GIF ERROR: Not enough mem to reserve buffer: ",
};

constexpr const char* pcx_texts[] = {
    "PCX ERROR: The ID code is not found in file: ",
    "PCX ERROR: ",
};

// Indexed by category; category 0 is never used.
const std::array<std::span<const char* const>, 11> message_tables = {{
    {},
    user_break_texts,
    file_texts,
    format_texts,
    bob_texts,
    function_texts,
    sound_texts,
    file_texts,
    iff_texts,
    gif_texts,
    pcx_texts,
}};

}  // namespace

const char* lib_error_text(LibErrorCode code) {
    // For 0x10203 the masks drop the 1 above bit 15, which leaves category 2 and number 3, the
    // read error.
    std::size_t category = (code >> 8) & 0xFF;
    std::size_t number = code & 0xFF;
    // Number 0 is turned away here because number - 1 below would wrap to a huge index.
    if (category >= message_tables.size() || number == 0) return nullptr;
    auto table = message_tables[category];
    // Numbers start at 1, so the size itself is still valid: 20Ah finds the tenth file text and
    // 20Bh finds none. Category 0 has an empty table, so 001h ends here too.
    if (number > table.size()) return nullptr;
    return table[number - 1];
}

}  // namespace zr
