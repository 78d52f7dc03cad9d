// The church: a house of 24 to 36 cardinals whose seats the families and
// five foreign powers buy, the Pope they elect, his indulgences, crusades
// and excommunications, and in time the Reformation. The block is stored
// whole in saved games and turn files, followed by the crusade group's
// place in the group list.
#pragma once
#include <cstdint>

#include "pc/record_codec.h"
#include "pirovane/world/binio.h"

namespace pirovane {

struct GameState;
struct SavedGame;

struct GroupRecord;

// Holder and Pope codes: 0-3 a family, 16-20 the powers Genoa, Florence,
// Rome, France and Spain, 21 a vacant seat or no Pope, 22 a Pope just
// assassinated.
constexpr int church_power_first = 16;
constexpr int church_power_count = 5;
constexpr int church_vacant = 21;
constexpr int church_pope_assassinated = 22;
constexpr int church_no_crusade = -32767;
constexpr int church_crusade_refused = 32767;
constexpr int church_seats_max = 36;
constexpr int church_seats_min = 24;

// Each power's share of a new house and of its buying.
extern const int church_power_share[church_power_count];

struct ChurchSeat {
    std::uint8_t turns;  // turns held
    std::uint8_t holder;

    bool operator==(const ChurchSeat&) const = default;
};

struct ChurchBlock {
    GroupRecord* crusade_group;  // stored as non-zero while one exists
    std::int16_t price;          // a seat costs 10 x price Florins
    std::int16_t crusade_counter;
    std::int32_t takings;        // paid to a family Pope by the budget
    std::uint8_t marked_pope;    // the Pope who fell sick, 255 none
    std::uint8_t pope;
    std::uint8_t pope_turns;
    std::uint8_t house_size;     // seats in use
    std::uint8_t enlarge;        // enlargement asked for this turn
    std::uint8_t excommunication_wait;
    std::uint8_t strength;       // 0 ends crusades, excommunications, indulgences, the Reformation
    std::uint8_t powers[church_power_count];
    std::uint8_t vacant;
    std::uint8_t indulgence;     // 0..5
    std::uint8_t votes[4];       // each family's papal candidate 0-8, 255 none
    std::uint8_t deaths[4];      // each family's cardinals dead since its last report
    ChurchSeat seats[church_seats_max];

    bool operator==(const ChurchBlock&) const = default;
};

constexpr std::size_t church_block_size = 106;

const pc::RecordCodec<ChurchBlock>& church_codec();

void church_new_game_init();
void cardinals_turn_update();
void church_turn_update();
int church_cardinal_buy(int buyer);
int church_cardinal_kill(int holder);
void church_house_increase();
void church_crusade_group_forget(GroupRecord* group);
// The block and the crusade group's index; each returns the failed
// transfers. A block that breaks the house's rules (codes, sizes, counts
// that do not match the seats and the families' cardinals) is refused
// whole: the failure is counted and the church in play stays as it was.
int church_state_write(const SavedGame& saved, File* f);
int church_state_read(SavedGame saved, File* f);
// The same check on a decoded block and its stored crusade index, against
// the families and groups of the game it comes with.
bool church_block_valid(const ChurchBlock& block, std::uint16_t group_index, const GameState& in);

}  // namespace pirovane
