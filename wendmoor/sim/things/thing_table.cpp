#include "wendmoor/sim/things/thing_table.h"

#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

namespace {

// The cell a thing stands in, or -1 when its position is off the map.
int cell_of_thing(const Thing& t) { return position_valid(t.x, t.y) ? cell_of(t.x, t.y) : -1; }

// A walk along a list never takes more steps than there are things.
int walk_limit() { return int(sim().things.size()); }

}  // namespace

bool thing_link_head(int index, std::int16_t x, std::int16_t y) {
    Thing* t = thing_at(index);
    if (!t || !position_valid(x, y)) return false;
    MapCell& cell = sim().map[cell_of(x, y)];
    const std::int16_t old = cell.first;
    t->next = old;
    t->prev = 0;
    if (Thing* o = thing_at(old)) o->prev = std::int16_t(index);
    cell.first = std::int16_t(index);
    return true;
}

bool thing_link_tail(int index, std::int16_t x, std::int16_t y) {
    Thing* t = thing_at(index);
    if (!t || !position_valid(x, y)) return false;
    MapCell& cell = sim().map[cell_of(x, y)];
    int last = 0;
    int cur = cell.first;
    for (int steps = 0; thing_at(cur) && steps < walk_limit(); ++steps) {
        last = cur;
        cur = sim().things[cur].next;
    }
    if (last == 0) {
        // No thing yet: a scenery id standing there goes behind the thing.
        t->next = thing_at(cell.first) ? 0 : cell.first;
        t->prev = 0;
        cell.first = std::int16_t(index);
        return true;
    }
    Thing& l = sim().things[last];
    t->next = thing_at(l.next) ? 0 : l.next;
    t->prev = std::int16_t(last);
    l.next = std::int16_t(index);
    return true;
}

void thing_unlink(int index) {
    Thing* t = thing_at(index);
    if (!t) return;
    if (Thing* p = thing_at(t->prev)) {
        if (p->next == index) p->next = t->next;
    } else {
        const int c = cell_of_thing(*t);
        // Only a thing that really heads its cell's list hands the list on;
        // one that stands in no list (the bus before its first move) must
        // not cut off the things of the cell under its position.
        if (c >= 0 && sim().map[c].first == index) sim().map[c].first = t->next;
    }
    if (Thing* n = thing_at(t->next)) {
        if (n->prev == index) n->prev = t->prev;
    }
    t->prev = 0;
    t->next = 0;
}

namespace {

int move_with(int index, std::int16_t x, std::int16_t y, bool (*link)(int, std::int16_t, std::int16_t)) {
    Thing* t = thing_at(index);
    if (!t || !position_valid(x, y)) return 0;
    const int from = cell_of_thing(*t);
    const int to = cell_of(x, y);
    int changed = 0;
    if (from != to) {
        thing_unlink(index);
        link(index, x, y);
        changed = 1;
    }
    t->x = x;
    t->y = y;
    return changed;
}

}  // namespace

int thing_move(int index, std::int16_t x, std::int16_t y) { return move_with(index, x, y, thing_link_head); }

int thing_move_tail(int index, std::int16_t x, std::int16_t y) { return move_with(index, x, y, thing_link_tail); }

int thing_move_sorted(int index, std::int16_t x, std::int16_t y) {
    if (!thing_at(index) || !position_valid(x, y)) return 0;
    const int changed = thing_move(index, x, y);
    cell_list_sort(cell_of(x, y));
    return changed;
}

void cell_list_sort(int cell) {
    if (!cell_valid(cell)) return;
    Sim& s = sim();
    MapCell& c = s.map[cell];
    // Bubble passes until one makes no change. A list is at most the whole
    // table long, so that many passes always finish a sound list; the bound
    // only matters for a list a corrupt file bent into a circle.
    const int limit = walk_limit();
    for (int pass = 0; pass < limit; ++pass) {
        bool changed = false;
        int cur = c.first;
        for (int steps = 0; thing_at(cur) && steps < limit; ++steps) {
            const int nxt = s.things[cur].next;
            if (!thing_at(nxt)) break;
            Thing& a = s.things[cur];
            Thing& b = s.things[nxt];
            if (b.y >= a.y) {
                cur = nxt;
                continue;
            }
            const int before = a.prev;
            const int after = b.next;
            if (Thing* p = thing_at(before)) p->next = std::int16_t(nxt);
            else c.first = std::int16_t(nxt);
            b.prev = std::int16_t(before);
            b.next = std::int16_t(cur);
            a.prev = std::int16_t(nxt);
            a.next = std::int16_t(after);
            if (Thing* n = thing_at(after)) n->prev = std::int16_t(cur);
            changed = true;
        }
        if (!changed) break;
    }
}

void thing_delete(int index) {
    Thing* t = thing_at(index);
    if (!t) return;
    thing_unlink(index);
    *t = Thing{};
}

int thing_first_free() {
    Sim& s = sim();
    const int end = s.thing_end < int(s.things.size()) ? s.thing_end : int(s.things.size()) - 1;
    for (int i = 1; i <= end; ++i)
        if (s.things[i].kind == M_BLANK) return i;
    return 0;
}

}  // namespace wendmoor
