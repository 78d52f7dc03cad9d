/*
 * Holds the one simulation state, made on first use, and finds records in it. The current player's
 * record gives the company and the park, each index checked before its table is read.
 */
#include "wendmoor/sim/sim_state.h"

#include <memory>

namespace wendmoor {

namespace {
std::unique_ptr<Sim>& instance() {
    static std::unique_ptr<Sim> s = std::make_unique<Sim>();
    return s;
}
}  // namespace

Sim& sim() { return *instance(); }

// Frees the old state, so references and pointers into it end here.
void sim_reset() { instance() = std::make_unique<Sim>(); }

PlayerRecord& current_player_record() {
    Sim& s = sim();
    return s.players[s.current_player < player_slots ? s.current_player : 0];
}

int current_company_index() {
    const int c = current_player_record().company;
    return c < company_count ? c : 0;
}

int current_park_index() {
    const int p = current_player_record().park;
    return p < park_count ? p : 0;
}

CompanyRecord& current_company() { return sim().companies[current_company_index()]; }

ParkStats& current_park() { return sim().parks[current_park_index()]; }

// Checks the table's size, not thing_end: 1199 gives a record, 1200 nullptr.
Thing* thing_at(long index) {
    Sim& s = sim();
    if (index <= 0 || index >= long(s.things.size())) return nullptr;
    return &s.things[index];
}

void quit_cancel() { sim().quit_flag = 0; }
void frame_exit_flag_clear() { quit_cancel(); }

}  // namespace wendmoor
