/*
 * Turns the text of a model script into a tree of clumps and hands the finished tree to the kit.
 * The parser goes through the text once, line by line: each line is split into words, the first
 * word selects the statement, and the Parser methods consume the rest. Two stacks follow the
 * nesting of parts, one holding the open clumps and one the painting attributes in force. The
 * first error ends the parse and drops the partly built tree. clump_read wraps this with file
 * loading and decides which file an error is reported against.
 */
#include "kits/kit3d/model_script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "kits/kit3d/error.h"
#include "kits/kit3d/files.h"
#include "kits/kit3d/state.h"
#include "kits/kit3d/texture.h"

namespace kit3d {

namespace {

// A signed 16.16 number reaches just under 32768, so values up to this limit convert without
// overflow.
constexpr double coordinate_limit = 32767.0;

// What the next polygons are painted with; a part starts with its parent's.
struct Attributes {
    Colour colour;
    // About 0.3 and 0.7 in 16.16.
    Fixed ambient = 19660, diffuse = 45875;
    // Null means untextured; the parser only borrows the pointer and never frees it.
    Texture* texture = nullptr;
    Shading shading = shading_lit;
    bool two_sided = false;
};

// Reads the words of the current line in order. Each reading method takes the next word, and on
// failure records the reason and returns false, so callers can chain reads with || and stop at the
// first bad one.
struct Parser {
    ScriptError* error;
    int line = 0;
    // Views into the script text, so that text must stay alive while they are used.
    std::vector<std::string_view> words;
    std::size_t next = 0;

    // Returns false in every case, so that a method can report and return in one expression.
    bool fail(const std::string& message) {
        error->line = line;
        error->message = message;
        return false;
    }

    bool more() const { return next < words.size(); }

    bool number(double* out, const char* what) {
        if (!more()) return fail(std::string("missing ") + what);
        std::string_view w = words[next++];
        const char* b = w.data();
        const char* e = b + w.size();
        // from_chars takes a minus sign but not a plus, so "+1.5" needs its sign skipped.
        if (b != e && *b == '+') ++b;
        double v = 0;
        auto r = std::from_chars(b, e, v);
        // The whole word must be used up: "0x1" stops after the 0 and is refused. from_chars also
        // accepts "inf" and "nan", which isfinite turns away.
        if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return fail(std::string("bad ") + what);
        *out = v;
        return true;
    }

    bool integer(long* out, long lo, long hi, const char* what) {
        if (!more()) return fail(std::string("missing ") + what);
        std::string_view w = words[next++];
        long v = 0;
        auto r = std::from_chars(w.data(), w.data() + w.size(), v);
        if (r.ec != std::errc() || r.ptr != w.data() + w.size() || v < lo || v > hi)
            return fail(std::string("bad ") + what);
        *out = v;
        return true;
    }

    bool fraction(Fixed* out, const char* what) {
        double v;
        if (!number(&v, what)) return false;
        if (v < 0 || v > 1) return fail(std::string(what) + " outside 0..1");
        *out = fixed_from_double(v);
        return true;
    }

    bool coordinate(Fixed* out, const char* what) {
        double v;
        if (!number(&v, what)) return false;
        // Tested while still a double, because a value such as 40000 would not fit once converted.
        if (std::fabs(v) > coordinate_limit) return fail(std::string(what) + " out of range");
        *out = fixed_from_double(v);
        return true;
    }

    bool end_of_statement() { return more() ? fail("unexpected words at the end of the line") : true; }
};

std::string lower(std::string_view w) {
    std::string s(w);
    // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
    // negative, hence the cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void split(std::string_view line, std::vector<std::string_view>* words) {
    words->clear();
    std::size_t hash = line.find('#');
    // A '#' starts a comment even in the middle of a word, so "part 0#x" gives "part" and "0".
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // Trailing spaces leave i equal to start, and no empty word is added.
        if (i > start) words->push_back(line.substr(start, i - start));
    }
}

}  // namespace

// While parsing, attrs holds one entry more than open: the defaults at the bottom, then one entry
// for each open part. "part" pushes on both and "end" pops both, so the two must change together.
// root owns the whole tree, and any early return frees it.
std::unique_ptr<Clump> model_script_parse(std::string_view text, ScriptError* error) {
    ScriptError scratch;
    if (!error) error = &scratch;
    Parser ps{error, 0, {}, 0};
    std::unique_ptr<Clump> root;
    std::vector<Clump*> open;          // the parts begun and not ended
    std::vector<Attributes> attrs{Attributes{}};
    bool header = false;

    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        std::string_view raw = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        // The last line may lack a newline; pos then moves to the end of the text and the loop
        // stops.
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        ++ps.line;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // Measured after the '\r' is removed but before comments are cut, so an overlong comment
        // is refused too. The comma expression records the error and then returns null.
        if (raw.size() > std::size_t(script_max_line)) return ps.fail("line too long"), nullptr;
        for (char c : raw)
            if (c == '\0') return ps.fail("binary data"), nullptr;
        split(raw, &ps.words);
        ps.next = 0;
        // Blank and comment lines are skipped even before the header, though they still count in
        // the line number.
        if (ps.words.empty()) continue;
        std::string key = lower(ps.words[ps.next++]);

        if (!header) {
            long version;
            if (key != "msx") return ps.fail("not a model script"), nullptr;
            if (!ps.integer(&version, 1, 1, "version") || !ps.end_of_statement()) return nullptr;
            header = true;
            continue;
        }
        if (key == "part") {
            long tag;
            if (!ps.integer(&tag, 0, 0x7FFFFFFF, "tag") || !ps.end_of_statement()) return nullptr;
            // Nothing is open but a root exists, so the first tree has already ended.
            if (open.empty() && root) return ps.fail("a second top-level part"), nullptr;
            // Tested before the push: 32 parts may be open at once and the 33rd is refused.
            if (int(open.size()) >= script_max_depth) return ps.fail("parts nested too deep"), nullptr;
            auto part = std::make_unique<Clump>();
            part->tag = int(tag);
            // Taken before the move; the clump itself stays where it is, so p remains valid.
            Clump* p = part.get();
            if (open.empty()) {
                root = std::move(part);
            } else {
                part->parent = open.back();
                open.back()->children.push_back(std::move(part));
            }
            open.push_back(p);
            // The new part starts from a copy of its parent's attributes, so whatever it changes
            // is gone when "end" pops the copy.
            attrs.push_back(attrs.back());
            continue;
        }
        if (open.empty()) return ps.fail("'" + key + "' outside a part"), nullptr;
        Clump* part = open.back();
        // Refers into attrs, so it must not be used after the pop_back under "end".
        Attributes& a = attrs.back();

        if (key == "end") {
            if (!ps.end_of_statement()) return nullptr;
            open.pop_back();
            attrs.pop_back();
        } else if (key == "transform") {
            // Starts as the identity; only the first three columns are read, which leaves the
            // fourth at (0, 0, 0, 1).
            Matrix m;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 3; ++j)
                    if (!ps.coordinate(&m.m[i][j], "matrix value")) return nullptr;
            if (!ps.end_of_statement()) return nullptr;
            part->transform = m;
        } else if (key == "hints") {
            long h;
            if (!ps.integer(&h, 0, 3, "hints") || !ps.end_of_statement()) return nullptr;
            part->hints = unsigned(h);
        } else if (key == "colour") {
            Colour c;
            if (!ps.fraction(&c.r, "red") || !ps.fraction(&c.g, "green") || !ps.fraction(&c.b, "blue") ||
                !ps.end_of_statement())
                return nullptr;
            a.colour = c;
        } else if (key == "surface") {
            if (!ps.fraction(&a.ambient, "ambient") || !ps.fraction(&a.diffuse, "diffuse") || !ps.end_of_statement())
                return nullptr;
        } else if (key == "texture") {
            if (!ps.more()) return ps.fail("missing texture name"), nullptr;
            std::string name(ps.words[ps.next++]);
            if (!ps.end_of_statement()) return nullptr;
            // The word "none" in any case removes the texture, so it cannot serve as a texture
            // name.
            if (lower(name) == "none") {
                a.texture = nullptr;
            } else {
                a.texture = texture_find(name.c_str());
                if (!a.texture) {
                    ps.fail("texture '" + name + "' cannot be read");
                    return nullptr;
                }
            }
        } else if (key == "shading") {
            if (!ps.more()) return ps.fail("missing shading"), nullptr;
            std::string s = lower(ps.words[ps.next++]);
            if (s == "flat")
                a.shading = shading_flat;
            else if (s == "lit")
                a.shading = shading_lit;
            else
                return ps.fail("unknown shading '" + s + "'"), nullptr;
            if (!ps.end_of_statement()) return nullptr;
        } else if (key == "sides") {
            long n;
            if (!ps.integer(&n, 1, 2, "sides") || !ps.end_of_statement()) return nullptr;
            a.two_sided = n == 2;
        } else if (key == "vertex") {
            if (int(part->vertices.size()) >= script_max_vertices) return ps.fail("too many vertices"), nullptr;
            Vertex v;
            if (!ps.coordinate(&v.position.x, "x") || !ps.coordinate(&v.position.y, "y") || !ps.coordinate(&v.position.z, "z"))
                return nullptr;
            if (ps.more()) {
                if (lower(ps.words[ps.next++]) != "uv") return ps.fail("expected 'uv'"), nullptr;
                if (!ps.coordinate(&v.u, "u") || !ps.coordinate(&v.v, "v")) return nullptr;
            }
            if (!ps.end_of_statement()) return nullptr;
            part->vertices.push_back(v);
        } else if (key == "polygon") {
            Polygon p;
            while (ps.more() && lower(ps.words[ps.next]) != "tag") {
                long n;
                // Numbers count from 1 and reach only vertices already given in this same part.
                // With none given the range is empty and every number is refused.
                if (!ps.integer(&n, 1, long(part->vertices.size()), "vertex number")) return nullptr;
                if (int(p.vertices.size()) >= script_max_polygon) return ps.fail("polygon too large"), nullptr;
                // Stored from 0: "polygon 1 2 3" keeps 0, 1, 2.
                p.vertices.push_back(int(n - 1));
            }
            if (p.vertices.size() < 3) return ps.fail("a polygon needs three vertices"), nullptr;
            if (ps.more()) {
                long tag;
                // Steps over the word "tag", which the loop looked at but did not take.
                ++ps.next;
                if (!ps.integer(&tag, 0, 0x7FFFFFFF, "polygon tag")) return nullptr;
                p.tag = int(tag);
            }
            if (!ps.end_of_statement()) return nullptr;
            // The attributes are copied, so later statements do not alter polygons already made.
            p.colour = a.colour;
            p.ambient = a.ambient;
            p.diffuse = a.diffuse;
            p.texture = a.texture;
            p.shading = a.shading;
            p.two_sided = a.two_sided;
            p.owner = part;
            part->polygons.push_back(std::move(p));
        } else {
            return ps.fail("unknown statement '" + key + "'"), nullptr;
        }
    }
    ps.line = 0;
    if (!header) return ps.fail("not a model script"), nullptr;
    if (!root) return ps.fail("no part"), nullptr;
    if (!open.empty()) return ps.fail("a part is not ended"), nullptr;
    return root;
}

Clump* clump_read(const char* name) {
    if (!name) {
        set_error(error_bad_value);
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    std::string path;
    if (!file_load(name, {".msx"}, &bytes, &path)) {
        // A file that was found but could not be read counts as a script error for that same file;
        // other load errors stay as they are.
        if (last_error() == error_read) set_file_error(error_script, last_error_file());
        return nullptr;
    }
    // Cleared because last_error is consulted after the parse, where an old read or access error
    // would be taken for a texture's.
    set_error(error_none);
    ScriptError e;
    auto c = model_script_parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &e);
    if (!c) {
        // A texture the script names that cannot be found or read is that
        // file's error, not the script's.
        if (last_error() != error_read && last_error() != error_access) set_file_error(error_script, path);
        return nullptr;
    }
    // Ownership passes to clump_register, and the caller gets a plain pointer.
    return clump_register(std::move(c));
}

}  // namespace kit3d
