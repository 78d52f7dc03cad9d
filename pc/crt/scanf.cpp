// Formatted input from a stream: the conversions the programs' text files
// need (integers in every base and width, characters, strings, scan sets,
// floating point, %n), reading one character at a time so that the stream
// is left just behind what was converted.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/crt/runtime.h"

namespace pc::crt {

namespace {

// Character source for the readers below, with a running count that %n reports. The readers look
// at most one character ahead and hand it back with unget, which keeps count equal to what was
// really converted; ungetc refuses a second character while one is pending.
struct Input {
    FILE* f;
    int count = 0;  // characters consumed
    int get() {
        int c = fgetc(f);
        // End of input is negative and isn't counted.
        if (c >= 0) ++count;
        return c;
    }
    void unget(int c) {
        // Ignoring a negative value lets the readers hand back whatever stopped them without first
        // testing for end of input.
        if (c >= 0) {
            ungetc(c, f);
            --count;
        }
    }
    // Returns the first character that isn't white space, already consumed and counted, or a
    // negative value at the end. The caller must convert it or unget it.
    int skip_space() {
        int c;
        while ((c = get()) >= 0 && std::isspace(c)) {
        }
        return c;
    }
};

enum class Size { normal, hh, h, l, ll, L };

// Takes the next pointer from ap, typed by the length modifier, and narrows the value to fit: 300
// stored through an unsigned %hhu becomes 44. ap is a reference so that the caller's list moves on
// to the next argument.
template <class T>
void store(va_list& ap, T value, Size size, bool is_signed) {
    if (is_signed) {
        switch (size) {
        case Size::hh: *va_arg(ap, signed char*) = static_cast<signed char>(value); break;
        case Size::h: *va_arg(ap, short*) = static_cast<short>(value); break;
        case Size::l: *va_arg(ap, long*) = static_cast<long>(value); break;
        case Size::ll:
        case Size::L: *va_arg(ap, long long*) = static_cast<long long>(value); break;
        default: *va_arg(ap, int*) = static_cast<int>(value); break;
        }
    } else {
        switch (size) {
        case Size::hh: *va_arg(ap, unsigned char*) = static_cast<unsigned char>(value); break;
        case Size::h: *va_arg(ap, unsigned short*) = static_cast<unsigned short>(value); break;
        case Size::l: *va_arg(ap, unsigned long*) = static_cast<unsigned long>(value); break;
        case Size::ll:
        case Size::L: *va_arg(ap, unsigned long long*) = static_cast<unsigned long long>(value); break;
        default: *va_arg(ap, unsigned*) = static_cast<unsigned>(value); break;
        }
    }
}

bool digit_of(int c, int base) {
    // The ctype functions aren't defined for arbitrary negative values, so the end of input is
    // turned away first.
    if (c < 0) return false;
    if (base == 8) return c >= '0' && c <= '7';
    if (base == 16) return std::isxdigit(c) != 0;
    return std::isdigit(c) != 0;
}

// Reads an integer's characters; base 0 decides from the prefix.
std::string read_integer(Input& in, int c, int& base, int width) {
    std::string s;
    // A width of 0 means no limit. The sign and the 0x prefix use up width too: %3x on 0x1F takes
    // 0x1 and leaves the F.
    auto room = [&] { return width <= 0 || static_cast<int>(s.size()) < width; };
    if ((c == '+' || c == '-') && room()) {
        s += static_cast<char>(c);
        c = in.get();
    }
    // base is passed back to the caller so that strtoll parses with the base chosen here. Under
    // %i, 0x1F gives 16, 017 gives 8 and 17 gives 10. The prefix stays in the string, since
    // strtoll accepts it for base 16.
    if ((base == 0 || base == 16) && c == '0' && room()) {
        s += '0';
        c = in.get();
        if ((c == 'x' || c == 'X') && room()) {
            s += static_cast<char>(c);
            base = 16;
            c = in.get();
        } else if (base == 0) {
            base = 8;
        }
    } else if (base == 0) {
        base = 10;
    }
    while (digit_of(c, base) && room()) {
        s += static_cast<char>(c);
        c = in.get();
    }
    in.unget(c);
    return s;
}

// Collects sign, digits, fraction and exponent under the same width rule as read_integer. Only
// decimal notation is taken; the text is converted later by strtod.
std::string read_float(Input& in, int c, int width) {
    std::string s;
    auto room = [&] { return width <= 0 || static_cast<int>(s.size()) < width; };
    if ((c == '+' || c == '-') && room()) {
        s += static_cast<char>(c);
        c = in.get();
    }
    while (c >= 0 && std::isdigit(c) && room()) s += static_cast<char>(c), c = in.get();
    if (c == '.' && room()) {
        s += '.';
        c = in.get();
        while (c >= 0 && std::isdigit(c) && room()) s += static_cast<char>(c), c = in.get();
    }
    // An exponent needs something before it, so a lone e5 yields an empty string and fails to
    // match.
    if ((c == 'e' || c == 'E') && room() && !s.empty()) {
        s += static_cast<char>(c);
        c = in.get();
        if ((c == '+' || c == '-') && room()) s += static_cast<char>(c), c = in.get();
        while (c >= 0 && std::isdigit(c) && room()) s += static_cast<char>(c), c = in.get();
    }
    in.unget(c);
    return s;
}

}  // namespace

// Walks the format and the stream together and returns the number of values stored, or -1 if the
// input ends at the first conversion. Assignments made before a mismatch stay in place.
int vfscanf(FILE* f, const char* fmt, va_list ap_in) {
    va_list ap;
    // store needs a true va_list to refer to. Where va_list is an array type the parameter has
    // decayed to a pointer, so a local copy is used, and it must be ended on each way out.
    va_copy(ap, ap_in);
    Input in{f};
    int assigned = 0;
    bool any_conversion = false;
    for (const char* p = fmt; *p; ++p) {
        if (std::isspace(static_cast<unsigned char>(*p))) {
            // White space in the format matches any amount in the input, even none; the character
            // that ends it goes back.
            in.unget(in.skip_space());
            continue;
        }
        if (*p != '%' || p[1] == '%') {
            if (*p == '%') ++p;
            int c = in.get();
            // fgetc gives 0 to 255 while char may be signed, so without the cast a literal above
            // 127 would never match.
            if (c != static_cast<unsigned char>(*p)) {
                in.unget(c);
                break;
            }
            continue;
        }
        ++p;
        bool suppress = false;
        // A starred conversion reads its input but takes no argument and isn't counted.
        if (*p == '*') suppress = true, ++p;
        int width = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) width = width * 10 + (*p++ - '0');
        Size size = Size::normal;
        if (*p == 'h' && p[1] == 'h') {
            size = Size::hh;
            p += 2;
        } else if (*p == 'h') {
            size = Size::h;
            ++p;
        } else if (*p == 'l' && p[1] == 'l') {
            size = Size::ll;
            p += 2;
        } else if (*p == 'l') {
            size = Size::l;
            ++p;
        } else if (*p == 'L') {
            size = Size::L;
            ++p;
        }
        char conv = *p;
        // A format that ends inside a conversion stops here, before the loop's increment could
        // step past the terminator.
        if (!conv) break;
        // Handled before any reading, so %n works at the end of input too. It doesn't add to the
        // returned count.
        if (conv == 'n') {
            if (!suppress) store(ap, in.count, size, true);
            continue;
        }
        // %c and scan sets take white space as data; the other conversions skip it first.
        int c = (conv == 'c' || conv == '[') ? in.get() : in.skip_space();
        if (c < 0) {
            if (!any_conversion && assigned == 0) {
                va_end(ap);
                return -1;
            }
            break;
        }
        any_conversion = true;
        bool ok = true;
        switch (conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            int base = conv == 'i' ? 0 : conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
            std::string s = read_integer(in, c, base, width);
            // Nothing but a sign is a mismatch. The character that stopped the reader has gone
            // back to the stream, but a sign already read has not.
            if (s.empty() || s == "+" || s == "-") {
                ok = false;
                break;
            }
            if (!suppress) {
                // Unsigned conversions use strtoull to reach the full 64-bit range. It also
                // accepts a minus sign: -1 under %u wraps to the largest unsigned value.
                if (conv == 'd' || conv == 'i') store(ap, std::strtoll(s.c_str(), nullptr, base), size, true);
                else store(ap, std::strtoull(s.c_str(), nullptr, base), size, false);
                ++assigned;
            }
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'E':
        case 'G': {
            std::string s = read_float(in, c, width);
            if (s.empty() || s == "+" || s == "-" || s == ".") {
                ok = false;
                break;
            }
            if (!suppress) {
                double v = std::strtod(s.c_str(), nullptr);
                // Without a modifier the argument is a float pointer, unlike printf, where a float
                // arrives as a double.
                if (size == Size::l) *va_arg(ap, double*) = v;
                else if (size == Size::L) *va_arg(ap, long double*) = v;
                else *va_arg(ap, float*) = static_cast<float>(v);
                ++assigned;
            }
            break;
        }
        case 'c': {
            // The width is a character count here, 1 by default. The characters are stored without
            // a terminator.
            int n = width > 0 ? width : 1;
            char* out = suppress ? nullptr : va_arg(ap, char*);
            for (int i = 0; i < n; ++i) {
                // The first character was already fetched before the switch.
                if (i > 0) c = in.get();
                if (c < 0) {
                    ok = i > 0;
                    break;
                }
                if (out) out[i] = static_cast<char>(c);
            }
            if (ok && out) ++assigned;
            break;
        }
        case 's':
        case '[': {
            bool set[256] = {};
            bool negate = false;
            if (conv == '[') {
                ++p;
                if (*p == '^') negate = true, ++p;
                // A ] directly after the opening, or after ^, is a member of the set and doesn't
                // close it.
                if (*p == ']') set[static_cast<unsigned char>(']')] = true, ++p;
                for (; *p && *p != ']'; ++p) {
                    // A dash makes a range only between two characters; last in the set it stands
                    // for itself. For 0-9a-f the first pass marks 0 to 9 and moves on to a.
                    if (p[1] == '-' && p[2] && p[2] != ']') {
                        for (int k = static_cast<unsigned char>(p[0]); k <= static_cast<unsigned char>(p[2]); ++k) set[k] = true;
                        p += 2;
                    } else {
                        set[static_cast<unsigned char>(*p)] = true;
                    }
                }
                // An unclosed set leaves p on the terminator; stepping back lets the outer loop's
                // increment land on it again and end the scan.
                if (!*p) --p;
            }
            auto takes = [&](int ch) {
                if (ch < 0) return false;
                if (conv == 's') return !std::isspace(ch);
                // With ^ the test flips: for [^,] a comma is marked and refused, while an unmarked
                // letter is taken.
                return set[ch] != negate;
            };
            char* out = suppress ? nullptr : va_arg(ap, char*);
            int n = 0;
            // The width doesn't include the terminator, so the caller's array needs room for width
            // + 1 characters.
            while (takes(c) && (width <= 0 || n < width)) {
                if (out) out[n] = static_cast<char>(c);
                ++n;
                c = in.get();
            }
            in.unget(c);
            // An empty match is a failure and leaves the caller's array untouched.
            if (n == 0) {
                ok = false;
                break;
            }
            if (out) {
                out[n] = '\0';
                ++assigned;
            }
            break;
        }
        default: ok = false; break;
        }
        // The first mismatch ends the scan, since the rest of the format no longer lines up with
        // the input.
        if (!ok) break;
    }
    va_end(ap);
    return assigned;
}

int fscanf(FILE* f, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vfscanf(f, fmt, ap);
    va_end(ap);
    return n;
}

}  // namespace pc::crt
