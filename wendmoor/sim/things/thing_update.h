// The thing update: once a tick every occupied slot of the thing table runs
// the handler of its kind and state, in table order; visitors then share
// the rules common to all their states (thought timer, mood-band census,
// promotion, weather). The crowd counters of the current player are
// counted afresh every tick, the queue census every 64 ticks.
#pragma once
#include <cstdint>

namespace wendmoor {

// Every handler takes the thing and returns a small number the loop
// ignores (several 1 when they changed state).
using ThingHandler = int (*)(int thing);

// Runs every thing from `first` (at least 1: slot 0 means none) to `end`.
void things_update_all(int first, int end);

// The handler the loop runs for a kind and state; none is nullptr.
ThingHandler thing_handler(std::uint8_t kind, std::uint8_t state);

// A shop's pending build cost booked: ledger category 1 with minus 100
// times the pending hundreds, the committed money lowered as much.
void shop_pending_cost_book(int shop);

// The empty handlers some ride, bus and thug states have.
int ride_state_stub_a(int thing);
int ride_state_stub_b(int thing);
int ride_state_stub_c(int thing);
int thug_state_stub_1(int thing);
int thug_state_stub_2(int thing);
int thug_state_stub_3(int thing);
int thug_state_stub_4(int thing);
int thug_state_stub_5(int thing);
int thug_state_stub_6(int thing);
int thug_state_stub_8(int thing);

}  // namespace wendmoor
