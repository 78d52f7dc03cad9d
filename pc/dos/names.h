// DOS file names: the 8.3 rules, the 11-character directory form that
// wildcard matching works on, and the reserved device names.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pc::dos {

// A name in directory form: 8 name characters and 3 extension characters,
// blank padded ("README  TXT").
using FcbName = std::array<char, 11>;

// A name a program passes: upper-cased, checked, and cut to 8.3 as DOS cuts
// it ("longfilename.text" -> "LONGFILE.TEX"). Wildcards are kept only when
// allowed. nullopt for a name DOS refuses (bad characters, two dots, empty).
std::optional<std::string> program_name(std::string_view component, bool allow_wildcards = false);

// A host directory entry's name as DOS sees it: upper-cased when it is a
// valid 8.3 name as it stands, else nullopt (the entry is invisible).
std::optional<std::string> host_name(std::string_view host);

// "NAME.EXT" -> directory form. "." and ".." keep their dots.
FcbName to_fcb(std::string_view name);
// A search pattern in directory form: '*' fills the rest of its field with
// '?', and a pattern without a dot has a blank extension, so "*" finds only
// names without an extension and "*.*" finds every name.
FcbName pattern_fcb(std::string_view pattern);
// '?' matches any character, blanks included, so "A?.TXT" finds "A.TXT".
bool fcb_match(const FcbName& pattern, const FcbName& name);
// Directory form back to "NAME.EXT".
std::string from_fcb(const FcbName& fcb);
bool has_wildcards(std::string_view s);

// The character devices every directory holds: DOS's own, and those of
// resident drivers (add_char_device in pc/dos/dos.h). CLOCK$ is the clock
// device: a read gives DOS's 6-byte date and time.
enum class Device { none, con, nul, prn, aux, clock, driver };
// Device named by a last path component ("NUL", "prn.txt", "LPT1", "CLOCK$").
Device device_of(std::string_view name);
// Whether a name, with or without an extension, is one of the devices every
// directory holds: the one test for every check that keeps names off them.
bool is_device_name(std::string_view name);

// DOS upper-casing of one ASCII character.
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
std::string upper(std::string_view s);
// Whether two names are the same letters in any case, as DOS compares
// names, command words and variables.
bool same_letters(std::string_view a, std::string_view b);

}  // namespace pc::dos
