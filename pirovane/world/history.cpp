/*
 * Keeps finished games as 33-byte records in one file and the best of them in ten-entry tables.
 * Adding a game walks the name's chain to its last record, links that record to the end of the
 * data, appends the new one, rewrites the file whole and then hands the same record to the tables.
 * Loading ratings uses the same walk with another visitor. The walk and the recovery check apply
 * the same forward-only rule to links, so the two have to change together. Recovery belongs at
 * start-up, before the other functions open these files.
 */
#include "pirovane/world/history.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "pc/program.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/world/file_replace.h"
#include "pirovane/world/gameend.h"
#include "pirovane/world/gamestate.h"

namespace pirovane {

using pc::field;

const int GameLengthTable[6] = {192, 150, 100, 60, 30, 15};

// The stored fields leave no gaps: the last is one byte at offset 32, which makes 33. The struct
// in memory may be padded beyond that, so records go through the codec and not by a plain copy of
// the struct.
const pc::RecordCodec<HistoryRecord>& history_codec() {
    static const auto codec = pc::record_table<HistoryRecord>(
        "history", history_record_size,
        {field("next", 0, &HistoryRecord::next), field("name", 4, &HistoryRecord::name),
         field("worth", 20, &HistoryRecord::worth), field("rating", 24, &HistoryRecord::rating),
         field("length", 28, &HistoryRecord::length), field("day", 29, &HistoryRecord::day),
         field("month", 30, &HistoryRecord::month), field("year", 31, &HistoryRecord::year),
         field("first", 32, &HistoryRecord::first)});
    return codec;
}

const pc::RecordCodec<HighScoreRecord>& high_score_codec() {
    static const auto codec = pc::record_table<HighScoreRecord>(
        "high score", high_score_record_size,
        {field("name", 0, &HighScoreRecord::name), field("worth", 16, &HighScoreRecord::worth),
         field("rating", 20, &HighScoreRecord::rating)});
    return codec;
}

namespace {

constexpr const char* history_file = "HISTORY.DAT";
constexpr int block_records = 8;
constexpr const char* corrupted = "History database is corrupted.\nPlease delete HISTORY.DAT file.";

// Compares without regard to case and stops early where both names end, so bytes after the
// terminator don't count. With n = 7 it serves as a prefix test, with 16 it compares whole name
// fields.
bool same_name(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // The cast matters: toupper is undefined for the negative values a signed char can hold.
        const int ca = std::toupper(static_cast<unsigned char>(a[i]));
        const int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb) return false;
        if (!ca) return true;
    }
    return true;
}

// The name of a record as text: at most 15 characters, whatever the file
// holds.
void name_copy(char* out, const char* in) {
    std::size_t n = 0;
    while (n < 15 && in[n]) ++n;
    std::memcpy(out, in, n);
    // n is at most 15, so at least one zero is written and the name is terminated. "Dandolo" gets
    // 7 letters and 9 zeros, which leaves no stray bytes in the stored field.
    std::memset(out + n, 0, 16 - n);
}

// Leaves the file positioned at its end, so a caller that goes on to read has to seek first. -1
// means the length could not be found.
long file_length(File* f) {
    if (pc::crt::fseek(f, 0, 2)) return -1;
    return pc::crt::ftell(f);
}

// done also covers a name with no record and a visitor that stopped the walk early.
enum class Walk { done, corrupt };

// Walks a name's chain from the start of the file, block by block, and
// calls visit(record, its offset) for each record of the name in chain
// order. A chain that points back, at itself, off a record boundary or
// past the end is corrupt; so the walk always moves forward and ends.
template <class Visit>
Walk chain_walk(File* f, long length, const char* name, Visit&& visit) {
    long position = 0;
    long wanted = -1;  // the offset the chain points to next, -1 before its first record
    while (position < length) {
        std::uint8_t bytes[block_records * history_record_size];
        if (pc::crt::fseek(f, position, 0)) return Walk::corrupt;
        const std::size_t got = pc::crt::fread(bytes, 1, sizeof bytes, f);
        // A record cut off by a short read is not counted. When not even one is whole the loop
        // ends, and the last line tells whether a link was still open.
        const int records = int(got / history_record_size);
        if (records == 0) break;
        long jump = -1;
        for (int i = 0; i < records; ++i) {
            const long at = position + long(i) * long(history_record_size);
            // Until the first match every record is compared by name; after it, only the one the
            // link names is decoded.
            if (wanted >= 0 && at != wanted) continue;
            HistoryRecord r{};
            pc::record_read(history_codec(), r, bytes + std::size_t(i) * history_record_size);
            if (!same_name(r.name, name, 16)) {
                if (wanted >= 0) return Walk::corrupt;  // the chain points at another name
                continue;
            }
            // The visitor sees the record before its link is checked, so it may already have taken
            // records when the walk turns out corrupt.
            if (!visit(r, at, position, bytes, records)) return Walk::done;
            if (r.next == 0) return Walk::done;
            if (r.next <= at || r.next % long(history_record_size) != 0 || r.next >= length) return Walk::corrupt;
            wanted = r.next;
            // A link inside the block is found by going on with the loop; one beyond it starts a
            // new block at that record. From offset 0 a full block covers bytes 0 to 263, so a
            // link to 66 stays and one to 264 jumps.
            if (wanted >= position + long(records) * long(history_record_size)) {
                jump = wanted;
                break;
            }
        }
        position = jump >= 0 ? jump : position + long(records) * long(history_record_size);
    }
    // A link still open here points at a record that could not be read whole.
    return wanted >= 0 ? Walk::corrupt : Walk::done;
}

// The upper limit of 150 keeps a real rating apart from the 255 that marks an unfilled entry.
int rating_byte(std::int32_t rating) { return rating < 0 ? 0 : rating > 150 ? 150 : int(rating); }

// Ratings compare as signed numbers, so a negative one never ranks high;
// worths likewise.
bool ranks_above(const HighScoreRecord& record, const HighScoreRecord& entry) {
    const auto r = std::int32_t(record.rating), e = std::int32_t(entry.rating);
    // Strictly above: with equal rating and worth the answer is false, so the older entry keeps
    // its place.
    return e < r || (e == r && std::int32_t(entry.worth) < std::int32_t(record.worth));
}

}  // namespace

bool high_scores_read(int n, HighScoreRecord entries[high_score_entries]) {
    // Cleared before the file is opened, so the caller has ten free entries even when the answer
    // is false.
    for (int i = 0; i < high_score_entries; ++i) entries[i] = HighScoreRecord{};
    char file_name[16];
    std::snprintf(file_name, sizeof file_name, "HIGH%d.DAT", n);
    File* f = file_fopen_either(file_name, "rb");
    if (!f) return false;
    std::uint8_t bytes[high_score_entries * high_score_record_size] = {};
    const std::size_t got = pc::crt::fread(bytes, 1, sizeof bytes, f);
    pc::crt::fclose(f);
    for (std::size_t i = 0; i < got / high_score_record_size; ++i) {
        pc::record_read(high_score_codec(), entries[i], bytes + i * high_score_record_size);
        // The file may hold 16 bytes without a terminator, and callers use the name as a string.
        entries[i].name[15] = '\0';
    }
    return true;
}

int high_scores_update(const HistoryRecord& record) {
    HighScoreRecord fresh{};
    name_copy(fresh.name, record.name);
    fresh.worth = std::uint32_t(record.worth);
    fresh.rating = std::uint32_t(record.rating);
    for (int n = 0; n <= 6; ++n) {
        // Index 6 has no length to match and takes every game. A game of 15 turns therefore goes
        // to HIGH5.DAT and HIGH6.DAT.
        if (n < 6 && record.length != GameLengthTable[n]) continue;
        char file_name[16];
        std::snprintf(file_name, sizeof file_name, "HIGH%d.DAT", n);
        HighScoreRecord entries[high_score_entries];
        const bool existing = high_scores_read(n, entries);
        // With no table yet the record goes first without a comparison, even at rating 0.
        int place = 0;
        if (existing) {
            while (place < high_score_entries && !ranks_above(fresh, entries[place])) ++place;
            // Below all ten: this table is left unwritten, but the loop goes on to the others.
            // Free entries compare as rating 0 and worth 0, so a negative rating does not displace
            // one.
            if (place == high_score_entries) continue;
            // Moves from the bottom up so that no entry is overwritten before it is copied; the
            // tenth drops out.
            for (int i = high_score_entries - 1; i > place; --i) entries[i] = entries[i - 1];
        }
        entries[place] = fresh;
        std::uint8_t bytes[high_score_entries * high_score_record_size];
        for (int i = 0; i < high_score_entries; ++i)
            pc::record_write(high_score_codec(), entries[i], bytes + std::size_t(i) * high_score_record_size);
        // An existing table is replaced where it was found; a new one goes
        // beside the program.
        const char* target = path_in_exe_dir(file_name);
        if (existing && !file_readable(target)) target = path_in_start_dir(file_name);
        char path[path_buffer_size];
        std::snprintf(path, sizeof path, "%s", target);
        if (file_replace(path, bytes, sizeof bytes) != Replaced::done) {
            msgbox_show(nullptr, 1, existing ? "Error: Writing High Score record." : "Failed to open High Score File!!!");
        }
    }
    return 1;
}

int history_record_add() {
    const int cp = game.current_player;
    if (cp < 0 || cp > 3) return 0;
    const FamilyRecord& family = game.families[cp];
    // Any name starting with "player " in either case counts as a default name, so "Player 2" is
    // refused.
    if (!family.name[0] || same_name(family.name, "PLAYER ", 7)) return 0;

    HistoryRecord record{};
    name_copy(record.name, family.name);
    record.worth = player_worth(cp);
    // The rating is worked out from the worth just stored, so the worth has to be set first.
    record.rating = turn_rating(cp, record.worth);
    record.length = std::uint8_t(game.settings.game_length);
    pc::crt::dosdate_t date{};
    pc::crt::_dos_getdate(&date);
    record.day = date.day;
    record.month = date.month;
    // The low byte of 1995 is 203, since 1995 = 7 * 256 + 203.
    record.year = std::uint8_t(date.year);

    // The whole file is read, the family's last record pointed at the new
    // one, and the file written anew beside the old one: a failed write
    // leaves the history as it was.
    char path[path_buffer_size];
    std::snprintf(path, sizeof path, "%s", path_in_exe_dir(history_file));
    std::vector<std::uint8_t> content;
    if (File* f = file_fopen_either(history_file, "rb")) {
        // The rewrite has to replace the file that was opened, not make a second history beside
        // the program.
        if (!file_readable(path)) std::snprintf(path, sizeof path, "%s", path_in_start_dir(history_file));
        const long length = file_length(f);
        if (length < 0) {
            pc::crt::fclose(f);
            msgbox_show(nullptr, 1, "Failed to open history database!!!");
            return 0;
        }
        // Only whole records count; the bytes of a torn last record are
        // dropped with the rewrite.
        const long whole = length - length % long(history_record_size);
        long last = -1;
        // Looks for the chain's end; last stays -1 when the name has no record yet.
        const Walk walk = chain_walk(f, whole, record.name, [&](const HistoryRecord& r, long at, long, const std::uint8_t*, int) {
            if (r.next == 0) last = at;
            return true;
        });
        content.resize(std::size_t(whole));
        // The walk leaves the position wherever its last block ended, and the copy needs the file
        // from its start.
        pc::crt::fseek(f, 0, 0);
        const bool read_ok = pc::crt::fread(content.data(), 1, content.size(), f) == content.size();
        pc::crt::fclose(f);
        if (walk == Walk::corrupt) {
            msgbox_show(nullptr, 1, corrupted);
            return 0;
        }
        if (!read_ok) {
            msgbox_show(nullptr, 1, "Failed to open history database!!!");
            return 0;
        }
        // next is the first field, so the link is written at the record's own offset. Its value is
        // where the new record will stand: 66 after two whole records.
        if (last >= 0) pc::put_le(content.data() + last, std::uint64_t(whole), 4);
        else record.first = 1;
    } else {
        record.first = 1;
    }
    const std::size_t at = content.size();
    content.resize(at + history_record_size);
    pc::record_write(history_codec(), record, content.data() + at);
    if (file_replace(path, content.data(), content.size()) != Replaced::done) msgbox_show(nullptr, 1, "Error: Writing History record.");
    // The tables are updated after the history, and the corrupt and unreadable cases have returned
    // before this, so those leave the tables alone too.
    high_scores_update(record);
    return 1;
}

namespace {

long copy_length(const char* copy) {
    File* f = pc::crt::fopen(copy, "rb");
    if (!f) return -1;
    const long length = file_length(f);
    pc::crt::fclose(f);
    return length;
}

// A whole history: whole records only, each chain link pointing forward to
// a record of the file (what the history's walks refuse as corrupt).
bool history_whole(const char* copy) {
    File* f = pc::crt::fopen(copy, "rb");
    if (!f) return false;
    const long length = file_length(f);
    // The seek undoes the move to the end made by file_length. A file of length 0 passes, as the
    // loop below has nothing to check.
    bool whole = length >= 0 && length % long(history_record_size) == 0 && pc::crt::fseek(f, 0, 0) == 0;
    std::uint8_t bytes[history_record_size];
    for (long at = 0; whole && at < length; at += long(history_record_size)) {
        whole = pc::crt::fread(bytes, 1, sizeof bytes, f) == sizeof bytes;
        HistoryRecord r{};
        if (whole) pc::record_read(history_codec(), r, bytes);
        // Checks every record's link, whatever its name, but not that the link leads to the same
        // name; chain_walk finds that out.
        whole = whole && (r.next == 0 || (r.next > at && r.next % long(history_record_size) == 0 && r.next < length));
    }
    pc::crt::fclose(f);
    return whole;
}

// A high-score table the game wrote has all its entries.
bool high_scores_whole(const char* copy) {
    // 10 entries of 24 bytes: exactly 240, so a shorter or longer copy is refused.
    return copy_length(copy) == long(high_score_entries * high_score_record_size);
}

}  // namespace

void history_recover() {
    for (const char* directory : {path_in_exe_dir(""), path_in_start_dir("")}) {
        char in[path_buffer_size];
        std::snprintf(in, sizeof in, "%s", directory);
        char path[path_buffer_size];
        // A path cut short by the buffer would name another file, so it is passed over.
        if (std::snprintf(path, sizeof path, "%s%s", in, history_file) < int(sizeof path))
            file_recover(path, history_whole);
        for (int n = 0; n <= 6; ++n)
            if (std::snprintf(path, sizeof path, "%sHIGH%d.DAT", in, n) < int(sizeof path))
                file_recover(path, high_scores_whole);
    }
}

std::uint8_t* history_ratings_load(const char* name, int n, std::uint16_t* k, int filter) {
    if (n < 0) n = 0;
    auto* buffer = static_cast<std::uint8_t*>(heap_alloc_retry(std::size_t(n) + 1));
    if (!buffer) {
        memory_error_notice();
        return nullptr;
    }
    // One byte more than n is allocated and filled, so the block is never empty, even for n = 0.
    // The caller owns it and frees it with mem_delete.
    std::memset(buffer, 255, std::size_t(n) + 1);
    File* f = file_fopen_either(history_file, "rb");
    if (!f) {
        msgbox_show(nullptr, 1, "No history database!");
        mem_delete(buffer);
        return nullptr;
    }
    const long length = file_length(f);
    const bool last_n = *k == 0xFFFF;
    int skip = last_n ? 0 : *k;
    int taken = 0, found = 0;
    char wanted[16];
    name_copy(wanted, name);
    // If the length could not be found, -1 - (-1 % 33) is 0 and the walk visits nothing.
    const Walk walk = chain_walk(f, length - length % long(history_record_size), wanted,
                                 [&](const HistoryRecord& r, long, long, const std::uint8_t*, int) {
                                     // A filter outside 0 to 6 matches no game. The test comes
                                     // before the skipping, so k counts only games of the wanted
                                     // length.
                                     if (filter != 6 && (filter < 0 || filter > 5 || r.length != GameLengthTable[filter]))
                                         return true;
                                     if (skip > 0) {
                                         --skip;
                                         return true;
                                     }
                                     const std::uint8_t byte = std::uint8_t(rating_byte(r.rating));
                                     ++found;
                                     if (taken < n) {
                                         buffer[taken++] = byte;
                                         return true;
                                     }
                                     // The first n are in and one more has turned up: nothing
                                     // later can change the result.
                                     if (!last_n) return false;
                                     if (n > 0) {
                                         // Drops the oldest rating and adds the newest. With n =
                                         // 25 and ratings 1 to 30, entries 6 to 30 remain.
                                         std::memmove(buffer, buffer + 1, std::size_t(n - 1));
                                         buffer[n - 1] = byte;
                                     }
                                     return true;
                                 });
    pc::crt::fclose(f);
    // The ratings gathered before the bad link are still returned.
    if (walk == Walk::corrupt) msgbox_show(nullptr, 1, corrupted);
    *k = std::uint16_t(last_n ? found : taken);
    return buffer;
}

}  // namespace pirovane
