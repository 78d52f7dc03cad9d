/*
 * Turns company records marked company_to_set_up into players with cash, shares and a park. The
 * yearly entry marks some unused records and hands over to the setup, which skips a record not so
 * marked, so companies already in play keep their figures. The setup settles first whether a
 * record is the local human or a computer company, since the park's opening figures depend on it.
 * Profiles are shared out through profile_holders, where 255 stands for a free one and another
 * value is the index of the company holding it.
 */
#include "wendmoor/sim/companies/companies.h"

#include "wendmoor/sim/companies/rivals.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

const std::array<const char*, computer_profile_count> computer_profile_names = {
    "Brightwater Leisure",   "Copperfield Amusements", "Hollin Vale Parks",    "Marrowby Pleasure Co",
    "Northgate Fairgrounds", "Quillstone Holdings",    "Redfern & Daughters",  "Saltmarsh Attractions",
    "Tumbledown Trust",      "Umberlea Enterprises",   "Wexcombe Gardens",     "Ashgrove Rides",
    "Bellweather Funfairs",  "Cindervale Company",     "Drummond Leisure",     "Elderbrook Parks",
    "Foxhollow Amusements",  "Greyfriars Green",       "Harrowgate Holdays",   "Inchmore Wonderland",
    "Juniper Hill Fairs",    "Kettlewell Parks",       "Larkspur Leisure",     "Millbeck Merriment",
    "Nettlecombe Rides",     "Oakhurst Playland",      "Pennywhistle & Co",    "Ravensworth Revels",
    "Stonebridge Fun",       "Thistledown Parks",      "Upperton Pleasures",   "Vinegar Lane Fairs",
    "Willowmere Leisure",    "Yarrowdale Amusements",  "Brackenridge Parks",   "Coldharbour Carnival",
    "Dunmere Attractions",   "Fairlight Gardens",      "Goosefield Follies",   "Hazelmoor Holdings",
};

namespace {

// Ride types whose follow-up tool is one of these are never bought by a
// computer company.
bool never_bought(const RideType& t) { return t.follow_tool == 18 || t.follow_tool == 4 || t.follow_tool == 16; }

// A free profile: each met with a chance of 1 in 8, else the first free.
int profile_pick() {
    auto& holders = sim().profile_holders;
    // The draw is made for free profiles alone, so the count of random numbers used depends on how
    // many are held. With one profile free this pass misses it seven times in eight, and the next
    // pass then takes it.
    for (int i = 0; i < computer_profile_count; ++i)
        if (holders[std::size_t(i)] == 255 && sim_random_next() % 8 == 0) return i;
    for (int i = 0; i < computer_profile_count; ++i)
        if (holders[std::size_t(i)] == 255) return i;
    return -1;
}

}  // namespace

void companies_setup() {
    Sim& s = sim();
    PlayerRecord& pr = current_player_record();
    std::int32_t entertainer_wages = 0;
    int entertainers = 0;
    std::uint16_t mechanic_wage = 0, handyman_wage = 0;
    for (int i = 0; i < type_rows_used(s.types.staff); ++i) {
        const StaffType& t = s.types.staff[std::size_t(i)];
        // Wages of class 2 are added up for an average; for classes 8 and 22 the last matching row
        // wins, and with none the wage stays 0.
        if (t.staff_class == 2) {
            entertainer_wages += t.wage;
            ++entertainers;
        }
        if (t.staff_class == 8) mechanic_wage = t.wage;
        if (t.staff_class == 22) handyman_wage = t.wage;
    }
    for (int i = 0; i < company_count; ++i) {
        CompanyRecord& c = s.companies[std::size_t(i)];
        if (c.state != company_to_set_up) continue;
        // Uses the park number the record came with, before the lines below can change it: park 3
        // gives 75.
        c.tick_counter = std::int16_t(c.park * 25);
        if (i == pr.company) {
            c.state = company_local_human;
            c.park = s.current_player;
            pr.park = std::uint8_t(c.park);
        } else {
            c.state = company_computer;
            const int profile = profile_pick();
            // With no profile free the company goes on without one: 255 is stored and no holder is
            // written.
            c.profile = profile < 0 ? 255 : std::uint8_t(profile);
            if (profile >= 0) s.profile_holders[std::size_t(profile)] = std::uint8_t(i);
        }
        // Must come before the park is looked up, as the number is used as an index straight
        // after.
        if (c.park >= park_count) c.park = std::uint16_t(i);
        ParkStats& park = s.parks[c.park];
        if (c.state == company_local_human) {
            park.park_open = 0;
            park.mood_high_limit = 300;
            park.mood_low_limit = -150;
            park.appeal_factor = 160;
            park.price_tolerance = 25;
            park.ride_mood_factor = 52;
            park.need_penalty = 16;
            park.litter_penalty = 128;
            park.crowd_factor = 10;
        } else {
            park.park_open = 1;
            park.bus_capacity_avg = 20;
            for (int t = 0; t < ride_type_rows; ++t)
                if (never_bought(s.types.rides[std::size_t(t)])) c.ride_bought_year[std::size_t(t)] = 255;
        }

        c.cash = c.opening_cash;
        c.value_160 = 1860;
        park.coaster_size = park.byte_148 = park.byte_149 = 255;
        park.visitors_in_park = 0;
        park.mood_avg = 0;
        // Whole-number division: wages of 50, 60 and 65 give 175 / 3 = 58. The test avoids
        // dividing by 0 when there are no entertainers.
        park.entertainer_wage = std::uint32_t(entertainers ? entertainer_wages / entertainers : 0);
        park.mechanic_wage = mechanic_wage;
        park.handyman_wage = handyman_wage;
        c.level_orig = c.level;
        c.rank_place = 40;
        park.share_price = park.share_price_prev = 10000;
        park.market_value_high = 10001;
        park.market_value_low = 9999;
        park.shares_total = park.shares_free = 10;
        park.shares_outside = park.shares_own = 0;
        park.plan_ride_type = 255;
        park.plan_time = -1;
        park.value_178 = 0;
        park.pay_attitude_a = 100;
        park.value_205 = 0;
        park.pay_attitude_b = 100;
        park.bus_level = park.bus_research_level = 0;
        park.bus_capacity = bus_capacity_table[0];
        park.research_counter = park.research_level = 0;
        park.stock_limit = 50;
        c.shares_held = {};
    }
    rivals_step();
}

void companies_year_setup() {
    Sim& s = sim();
    int active = 0;
    for (int i = 1; i < company_count; ++i) active += s.companies[std::size_t(i)].state != company_none;
    // At most four companies join in one call. With a rival_count of 9 and 3 active it is 4, with
    // 8 active it is 1; when enough are active it is 0 or less and the loop below marks nothing.
    // Company 0 is neither counted nor marked.
    int wanted = std::min(4, int(current_player_record().rival_count) - active);
    bool marked = false;
    for (int i = 1; i < company_count && wanted > 0; ++i) {
        CompanyRecord& c = s.companies[std::size_t(i)];
        if (c.state != company_none) continue;
        c.state = company_to_set_up;
        marked = true;
        --wanted;
    }
    if (marked) companies_setup();
}

}  // namespace wendmoor
