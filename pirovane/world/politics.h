// Venice's government: the Doge, four offices, the treasury and budgets,
// and a senate of ten seats that the families win and lose. The block is
// stored whole in saved games and turn files; the rules here are the ones
// that change it outside the palace and bribe screens: the new-game values,
// the per-game-turn update, the per-player loyalty drift and the Council
// Head's accusation of a senator.
#pragma once
#include <cstdint>

#include "pc/record_codec.h"

namespace pirovane {

// Family codes of the politics: 0 to 3 the families, 4 nobody.
constexpr int politics_nobody = 4;
constexpr int senate_seat_count = 10;
constexpr int faction_count = 15;

// Office numbers.
enum Office { office_council_head = 0, office_general = 1, office_admiral = 2, office_road_builder = 3 };

struct SenateSeat {
    std::uint8_t holder;   // family 0-3, 4 neutral
    std::uint8_t loyalty;  // 10..90
    std::uint16_t pay;     // Florins a turn, set by the holder
    std::uint8_t faction;  // 0..14: portrait and faction name
    std::uint8_t reserved;

    bool operator==(const SenateSeat&) const = default;
};

// The Doge's decisions wait in the high nibbles until the next update:
// tax byte and budget words hold the value in force in bits 0-3 and the one
// set for next turn in bits 4-7 (0 none); an office byte holds its holder in
// bits 0-3 and the appointed one plus 1 in bits 4-7 (0 none).
struct PoliticsBlock {
    std::uint16_t treasury;
    std::uint16_t budgets[3];  // General (army), Admiral (fleet), Road Builder (roads)
    std::uint8_t doge;
    std::uint8_t since_election;
    std::uint8_t tax;
    std::uint8_t offices[4];
    std::uint8_t reserved15;
    SenateSeat seats[senate_seat_count];
    std::uint8_t election_state;  // 0 none, 1 due, 2 tied
    std::uint8_t votes[5];        // voter 0-3 the families, 4 the neutral block
    std::uint8_t accusation;      // an accusation was made this turn
    std::uint8_t reserved83;

    bool operator==(const PoliticsBlock&) const = default;
};

constexpr std::size_t politics_block_size = 84;

const pc::RecordCodec<SenateSeat>& senate_seat_codec();
const pc::RecordCodec<PoliticsBlock>& politics_codec();

// The values in force and pending, decoded.
int politics_tax_rate();
int politics_office_holder(int office);
int politics_budget_level(int k);

// Whether a block read from outside can be played: holders, loyalties,
// factions, offices, rates, levels, election state and votes all in range.
bool politics_block_valid(const PoliticsBlock& block);

void politics_init();
void politics_turn_update();
void senate_loyalty_drift();
void senate_seat_assassinate(int seat);
void senate_faction_draw(int seat);

}  // namespace pirovane
