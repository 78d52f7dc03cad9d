#include "dovrake/cav.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace dovrake {

CavReader cav_reader;

namespace {

using pc::crt::FILE;

constexpr int keyword_kept = 127;
constexpr int number_chars = 250;
constexpr int comment_chars = 255;

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The next word of at most `limit` characters: the rest of a longer one is
// the following word. False at the end of the file.
bool read_word(FILE* f, char* word, int limit) {
    int c;
    while ((c = pc::crt::fgetc(f)) != EOF && is_space(c)) {
    }
    if (c == EOF) return false;
    int n = 0;
    while (c != EOF && !is_space(c) && n < limit) {
        word[n++] = char(c);
        if (n < limit) c = pc::crt::fgetc(f);
    }
    if (n < limit && c != EOF) pc::crt::ungetc(c, f);
    word[n] = 0;
    return true;
}

// What is left of a comment's line, up to 255 characters.
void skip_comment(FILE* f) {
    for (int i = 0; i < comment_chars; ++i) {
        int c = pc::crt::fgetc(f);
        if (c == EOF || c == '\n') return;
    }
}

// The next word that is not a comment.
bool read_value_word(FILE* f, char* word) {
    for (;;) {
        if (!read_word(f, word, number_chars)) return false;
        if (word[0] != '#') return true;
        skip_comment(f);
    }
}

kit3d::Matrix* matrix_from_values(const float* v) {
    kit3d::Matrix* m = kit3d::matrix_create();
    if (!m) return nullptr;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) m->m[row][col] = kit3d::fixed_from_double(double(v[row * 3 + col]));
    return m;
}

kit3d::Matrix* matrix_like(const kit3d::Matrix* from) {
    kit3d::Matrix* m = kit3d::matrix_create();
    if (m && from) *m = *from;
    return m;
}

CavTrack* track_of(kit3d::Clump* c) { return static_cast<CavTrack*>(kit3d::clump_user_data(c)); }

// Puts a frame's matrix into the part's track. Frames are expected from 0
// upwards; one that comes later or out of order still leaves every slot
// up to the part's frame count holding a matrix of its own: slots a gap
// left take the nearest earlier one (the identity before the first), the
// track never shrinks, and a slot written again gives its old matrix back.
bool track_put(kit3d::Clump* part, int frame, kit3d::Matrix* m) {
    CavTrack* t = track_of(part);
    if (!t) {
        t = new (std::nothrow) CavTrack;
        if (!t) return false;
        kit3d::clump_set_user_data(part, t);
    }
    if (frame >= t->frame_count) {
        auto** grown = static_cast<kit3d::Matrix**>(
            pc::crt::realloc(t->matrices, sizeof(kit3d::Matrix*) * (std::size_t(frame) + 1)));
        if (!grown) return false;
        t->matrices = grown;
        for (int i = t->frame_count; i < frame; ++i) {
            kit3d::Matrix* filler = matrix_like(i > 0 ? t->matrices[i - 1] : nullptr);
            if (!filler) return false;
            t->matrices[i] = filler;
            t->frame_count = i + 1;
        }
        t->matrices[frame] = nullptr;
        t->frame_count = frame + 1;
    }
    if (t->matrices[frame]) kit3d::matrix_destroy(t->matrices[frame]);
    t->matrices[frame] = m;
    return true;
}

}  // namespace

int cav_read_int(FILE* f, int* out) {
    char word[number_chars + 1];
    if (!read_value_word(f, word)) return 0;
    // Scanned as a long and clamped, so that "frame 4294967296" is a frame
    // far past the end rather than frame 0 (scanning it straight into an
    // int is undefined).
    char* end = nullptr;
    long v = std::strtol(word, &end, 10);
    if (end == word) return 0;
    *out = int(std::clamp<long>(v, INT_MIN, INT_MAX));
    return 1;
}

int cav_read_float(FILE* f, float* out) {
    char word[number_chars + 1];
    for (;;) {
        if (!read_value_word(f, word)) return 0;
        if (std::sscanf(word, "%f", out) == 1) return 1;
    }
}

int cav_read_statement(FILE* f) {
    int c;
    while ((c = pc::crt::fgetc(f)) != EOF && is_space(c)) {
    }
    char word[keyword_kept + 1];
    int n = 0;
    while (c != EOF && !is_space(c)) {
        if (n < keyword_kept) word[n++] = char(std::tolower(c));
        c = pc::crt::fgetc(f);
    }
    if (c != EOF) pc::crt::ungetc(c, f);
    word[n] = 0;
    if (std::strcmp(word, "frame") == 0) return cav_read_int(f, &cav_reader.number) ? 1 : 0;
    if (std::strcmp(word, "transform") == 0) {
        if (!cav_read_int(f, &cav_reader.number)) return 0;
        for (float& v : cav_reader.values)
            if (!cav_read_float(f, &v)) return 0;
        return 2;
    }
    return 0;
}

int cav_load(kit3d::Clump* model, const char* file_name, int first_frame) {
    FILE* f = pc::crt::fopen(file_name, "r");
    if (!f) return 0;
    const auto holds = [](int frame) { return frame >= 0 && frame <= cav_last_frame; };
    int frame = first_frame;
    for (bool reading = holds(frame); reading;) {
        switch (cav_read_statement(f)) {
            case 1:
                frame = cav_reader.number;
                reading = holds(frame);  // a frame no track can hold ends the file
                break;
            case 2: {
                kit3d::Clump* part = kit3d::clump_find_tag(model, cav_reader.number);
                if (!part) break;
                kit3d::Matrix* m = matrix_from_values(cav_reader.values);
                if (!m || !track_put(part, frame, m)) {
                    if (m) kit3d::matrix_destroy(m);
                    reading = false;  // no memory: what was read stays
                }
                break;
            }
            default: reading = false;
        }
    }
    pc::crt::fclose(f);
    return 1;
}

kit3d::Clump* cav_step_clump(kit3d::Clump* c) {
    CavTrack* t = track_of(c);
    if (!t || t->frame_count <= 0) return c;
    kit3d::clump_transform(c, t->matrices[t->index % t->frame_count], kit3d::combine_replace);
    t->index = t->index == INT_MAX ? 0 : t->index + 1;
    return c;
}

void cav_step_scene(kit3d::Scene* s) { kit3d::scene_for_all_clumps(s, cav_step_clump); }

void cav_free(kit3d::Clump* model) {
    kit3d::clump_for_all_clumps(model, [](kit3d::Clump* c) {
        if (CavTrack* t = track_of(c)) {
            pc::crt::free(t->matrices);
            delete t;
            kit3d::clump_set_user_data(c, nullptr);
        }
        return c;
    });
}

}  // namespace dovrake
