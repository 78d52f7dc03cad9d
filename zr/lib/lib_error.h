// The library's error convention: every operation the game calls returns 0
// or a code made of a category (high byte) and a message number from 1 (low
// byte). The texts are printed by the fatal exit.
#pragma once
#include <cstdint>

namespace zr {

using LibErrorCode = std::uint32_t;  // only the low 16 bits carry the code

namespace err {
constexpr LibErrorCode none = 0;
constexpr LibErrorCode user_break = 0x101;
constexpr LibErrorCode file_open = 0x201;
constexpr LibErrorCode file_close = 0x202;
constexpr LibErrorCode file_read = 0x203;
constexpr LibErrorCode file_write = 0x204;
constexpr LibErrorCode file_seek = 0x205;
constexpr LibErrorCode file_tell = 0x206;
constexpr LibErrorCode file_overflow = 0x207;
constexpr LibErrorCode file_length = 0x208;
constexpr LibErrorCode file_create = 0x209;
constexpr LibErrorCode keyb_real_mode = 0x501;
constexpr LibErrorCode vbl_real_mode = 0x502;
constexpr LibErrorCode unknown_video_mode = 0x503;
constexpr LibErrorCode bmem_reserve = 0x504;
constexpr LibErrorCode xmem_reserve = 0x505;
}  // namespace err

// The word that drawing operations leave their errors in instead of
// returning them; the game checks it after each frame's drawing.
extern LibErrorCode lib_error;

// The message of a code as printed, or nullptr for 0 and for codes that
// have no message.
const char* lib_error_text(LibErrorCode code);

}  // namespace zr
