/*
 * Reads relics from a text file with one relic a line and pays out those found in cities.
 * relics_load counts the list once, keeps the count, and reopens the file for each record, which
 * relic_parse takes apart. relic_find uses that record to pay the player, tell the others and show
 * a box. A missing file gives a default relic instead of an error.
 */
#include "pirovane/world/relics.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "pc/program.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/files.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/money_format.h"
#include "pirovane/world/msgqueue.h"

namespace pirovane {

namespace {

constexpr const char* relics_file = "RELICS.TXT";
constexpr const char* missing_line = "100 ?? | S | ";
constexpr int line_size = 150;
constexpr int msg_relic_found = 32;

int relic_count = -1;  // not counted yet

// Reads the next line, at most line_size - 1 characters, newline cut;
// false at the end of the file.
bool line_read(char* buffer, File* f) {
    if (!pc::crt::fgets(buffer, line_size, f)) return false;
    buffer[std::strcspn(buffer, "\r\n")] = '\0';
    return true;
}

long leading_value(const char* line) {
    while (*line == ' ' || *line == '\t') ++line;
    return std::strtol(line, nullptr, 10);
}

// Cuts the text to fit and ends it with a zero; size must be at least 1, or size - 1 would wrap
// round.
void copy_field(char* to, std::size_t size, const char* from) {
    std::size_t n = std::strlen(from);
    if (n > size - 1) n = size - 1;
    std::memcpy(to, from, n);
    to[n] = '\0';
}

int count_relics() {
    File* f = pc::crt::fopen(path_in_exe_dir(relics_file), "r");
    if (!f) return 0;
    char line[line_size];
    int n = 0;
    // A line without a value ends the list, as does the file's end; an
    // overlong line counts as the lines it is read as.
    while (line_read(line, f) && leading_value(line) != 0) ++n;
    pc::crt::fclose(f);
    return n;
}

}  // namespace

char* text_trim_spaces(char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    std::size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) text[--n] = '\0';
    return text;
}

RelicRecord relic_parse(const char* line) {
    char copy[line_size];
    copy_field(copy, sizeof copy, line);
    RelicRecord r{};
    char* p = copy;
    while (*p == ' ' || *p == '\t') ++p;
    r.value = std::uint16_t(std::strtol(p, &p, 10));
    char* name = p;
    char* kind = std::strchr(name, '|');
    char* picture = nullptr;
    if (kind) {
        *kind++ = '\0';
        picture = std::strchr(kind, '|');
        if (picture) *picture++ = '\0';
    }
    name = text_trim_spaces(name);
    copy_field(r.name, sizeof r.name, *name ? name : "??");
    char letter = 'P';
    if (kind) {
        kind = text_trim_spaces(kind);
        if (*kind) letter = *kind;
    }
    r.plural = std::toupper(static_cast<unsigned char>(letter)) == 'S' ? 0 : 1;
    copy_field(r.picture, sizeof r.picture, picture ? text_trim_spaces(picture) : "");
    return r;
}

// Makes the next relics_load count the file again.
void relics_forget() { relic_count = -1; }

int relics_load(RelicRecord* record, int index) {
    if (relic_count < 0) relic_count = count_relics();
    if (!record) return relic_count;
    // No list: every relic is the default one, and there is nothing to
    // take an index modulo.
    if (relic_count <= 0) {
        *record = relic_parse(missing_line);
        return index;
    }
    int wanted = index % relic_count;
    if (wanted < 0) wanted += relic_count;
    *record = relic_parse(missing_line);
    File* f = pc::crt::fopen(path_in_exe_dir(relics_file), "r");
    if (!f) return index;
    char line[line_size];
    for (int i = 0; i <= wanted && line_read(line, f); ++i)
        if (i == wanted) *record = relic_parse(line);
    pc::crt::fclose(f);
    return index;
}

void relic_find(CityRecord* city, int player, int quiet) {
    if (!city || city->relic == 0 || player < 0 || player > 3 || !city->open_to[player]) return;
    RelicRecord r{};
    relics_load(&r, city->relic - 1);
    // City relics are numbered from 1, with 0 for none, so clearing the number lets each be found
    // once.
    city->relic = 0;
    // The factor is in 256ths: a value of 300 with factor 384 is worth 450.
    const std::int32_t worth = std::int32_t(r.value) * city->relic_factor / 256;
    const int P = game.current_player;
    if (P >= 0 && P <= 3) game.families[P].money += worth;
    char grouped[32];
    money_format(worth, grouped);

    // Relic name, worth, city name, picture file name.
    char text[83] = {};
    // The parts start at fixed offsets 0, 41, 50 and 70. The array starts zeroed and each copy
    // stops short of the next part, so a zero byte ends each one.
    std::memcpy(text, r.name, 40);
    copy_field(text + 41, 9, grouped);
    std::memcpy(text + 50, city->name, 19);
    std::memcpy(text + 70, r.picture, 12);
    int others = 0x0F & ~(P >= 0 && P <= 3 ? 1 << P : 0);
    // Posted before the quiet test, so the other families hear of the find even when no box is
    // shown.
    msg_post(others, P, msg_relic_found, text, sizeof text, 0);

    if (quiet) return;
    char shown[200];
    std::snprintf(shown, sizeof shown, "You have found\n%s\nhere! %s sent back to\nVenice for a profit of %s.", r.name,
                  r.plural ? "They are" : "It is", grouped);
    msgbox_show_icon(nullptr, 1, shown, r.picture[0] ? r.picture : nullptr);
}

}  // namespace pirovane
