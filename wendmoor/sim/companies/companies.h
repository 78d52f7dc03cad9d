// Setting up the companies of a game: the local player's and the computer
// companies, each with its park's starting figures and share block.
#pragma once
#include <array>

namespace wendmoor {

// The computer companies' profiles: names of our own, one per company at
// most; which company holds each is in the simulation state.
constexpr int computer_profile_count = 40;
extern const std::array<const char*, computer_profile_count> computer_profile_names;

// Sets up every company waiting to be (state 7), then runs the companies'
// step once.
void companies_setup();

// The year end's share of it: up to four empty company slots (from slot 1)
// are set up while fewer companies of slots 1 to 39 are active than the
// player asked for rivals.
void companies_year_setup();

}  // namespace wendmoor
