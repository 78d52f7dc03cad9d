/*
 * Runs the market in which companies hold shares of one another's parks. A trade moves one share
 * between a park's free shares and a holder and changes price and cash in the same call; the
 * trading step scores the parks and makes at most one such trade, and the year end pays dividends,
 * closes failed companies and sets new prices. All of it works on the state behind sim(), where a
 * holding is kept both in the company's shares_held and in the park's counts, so the two must
 * change together. Company and park numbers are separate indexes, and shares_held goes by park.
 */
#include "wendmoor/sim/economy/shares.h"

#include <algorithm>
#include <limits>

#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

namespace {

// Lowest price the year end sets, and also the mark of failure: a park put at 99 by one year end
// is closed at the next unless its price has risen since.
constexpr std::int32_t price_floor = 99;
constexpr std::int32_t price_ceiling = 15000;
constexpr std::int32_t loan_step = 50000;

// Money is 32-bit; products of money and counts are taken wide and held
// within it.
std::int32_t clamp32(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// Counts whole lots of ten, because the division comes first: 10 shares at 10100 are worth 10100,
// 19 shares count as one lot, and fewer than ten give 0.
std::int64_t market_value(const ParkStats& p) { return std::int64_t(p.shares_total / 10) * p.share_price; }

std::int32_t param(const ShareParamTable& table, const CompanyRecord& c, std::uint8_t column) {
    // Personality and column bytes above 4 use the last row or column instead of reading past the
    // table.
    return table[std::min<std::size_t>(c.personality, 4)][std::min<std::size_t>(column, 4)];
}

// Covers the number and the park it leads to, the precondition of park_of. A bankrupt company
// still passes, so callers test its state themselves.
bool valid_company(int n) { return n >= 0 && n < company_count && sim().companies[std::size_t(n)].park < park_count; }
ParkStats& park_of(int n) { return sim().parks[sim().companies[std::size_t(n)].park]; }
bool is_human(const CompanyRecord& c) { return c.state == company_local_human || c.state == company_other_human; }
bool is_local(int n) { return n == current_company_index(); }

// The last time shares of a human company's park were bought: its player's.
PlayerRecord* player_of(int company) {
    for (PlayerRecord& p : sim().players)
        if (p.company == company) return &p;
    // No player runs this company, as with a computer company; callers have to test for null.
    return nullptr;
}

// Doubles the shares of company n's park, and every holding in it, and
// halves its price.
void split(int n) {
    Sim& s = sim();
    ParkStats& p = park_of(n);
    const std::uint16_t index = s.companies[std::size_t(n)].park;
    p.share_price /= 2;
    // Callers split only below 26000 shares, so the doubled total, at most 51998, fits 16 bits.
    // Free, own and outside shares and the holdings must double with it, or they no longer add up
    // to the total.
    p.shares_total = std::uint16_t(p.shares_total * 2);
    p.shares_own = std::uint16_t(p.shares_own * 2);
    p.shares_outside = std::uint16_t(p.shares_outside * 2);
    p.shares_free = std::uint16_t(p.shares_free * 2);
    for (CompanyRecord& c : s.companies) c.shares_held[index] = std::uint16_t(c.shares_held[index] * 2);
}

// A company's score of a park: what its visitors, rank, history and the
// buyer's own money say.
std::int64_t park_score(const CompanyRecord& c, const ParkStats& o) {
    // The cash and loan are the buyer's and the rest is the park's. With 500 visitors and an
    // average bus capacity of 20 the first term is 8 x (500 - 160) = 2720 times the weight; too
    // few visitors make it negative. The quotients are truncated before they are weighted.
    return 8 * (std::int64_t(o.visitors_this_year) - 8 * o.bus_capacity_avg) * param(share_params().visitor_weight, c, c.risk) +
           256 * std::int64_t(o.rank_bonus) * param(share_params().rank_weight, c, c.risk) +
           (std::int64_t(c.cash) - c.loan) / 32 * param(share_params().cash_weight, c, c.risk) +
           std::int64_t(o.history_value) / 256 * param(share_params().history_weight, c, c.risk);
}

}  // namespace

const ShareParams& share_params() {
    // Built once, on the first call. The tables are matched to the fields of ShareParams by
    // position, so their order here must follow the struct.
    static const ShareParams params = {
        // own_buyback_base
        {{{1, 2, 5, 8, 12}, {2, 3, 6, 9, 13}, {1, 2, 4, 6, 10}, {3, 4, 6, 9, 14}, {2, 4, 7, 10, 15}}},
        // holder_bonus
        {{{6, 8, 8, 10, 10}, {5, 7, 8, 9, 10}, {6, 7, 9, 10, 12}, {4, 6, 8, 10, 12}, {8, 9, 10, 11, 12}}},
        // visitor_weight
        {{{3, 2, 2, 1, 1}, {3, 3, 2, 2, 1}, {2, 2, 2, 1, 1}, {4, 3, 2, 2, 1}, {2, 2, 1, 1, 1}}},
        // history_weight
        {{{3, 2, 2, 1, 1}, {2, 2, 2, 1, 1}, {3, 3, 2, 2, 1}, {2, 2, 1, 1, 1}, {4, 3, 2, 2, 1}}},
        // rank_weight
        {{{2, 2, 1, 1, 1}, {3, 2, 2, 1, 1}, {2, 1, 1, 1, 1}, {2, 2, 2, 1, 1}, {3, 3, 2, 2, 1}}},
        // holding_weight
        {{{3, 2, 2, 1, 1}, {2, 2, 1, 1, 1}, {3, 3, 2, 2, 1}, {4, 3, 2, 2, 1}, {2, 2, 2, 1, 1}}},
        // free_weight
        {{{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {2, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {2, 2, 1, 1, 1}}},
        // cash_weight
        {{{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {2, 1, 1, 1, 1}, {1, 1, 1, 1, 1}}},
        // buy_cash_floor
        {{{13000, 16000, 19000, 22000, 25000},
          {12000, 15000, 18000, 21000, 24000},
          {15000, 18000, 21000, 24000, 27000},
          {10000, 13000, 16000, 19000, 22000},
          {14000, 17000, 20000, 23000, 26000}}},
        // cash_reserve
        {{{100, 500, 1000, 2000, 3000},
          {200, 600, 1200, 2200, 3200},
          {500, 1000, 2000, 3000, 4000},
          {100, 300, 800, 1500, 2500},
          {300, 800, 1500, 2500, 3500}}},
    };
    return params;
}

bool share_buy(int n, int buyer) {
    Sim& s = sim();
    if (!valid_company(n) || !valid_company(buyer)) return false;
    const CompanyRecord& company = s.companies[std::size_t(n)];
    ParkStats& p = park_of(n);
    if (company.state == company_none || p.shares_total == 0 || p.shares_free == 0) return false;
    CompanyRecord& b = s.companies[std::size_t(buyer)];
    // A full 16-bit count would wrap to 0 with one more share.
    if (b.shares_held[company.park] == 0xFFFF) return false;

    b.shares_held[company.park] = std::uint16_t(b.shares_held[company.park] + 1);
    p.shares_free = std::uint16_t(p.shares_free - 1);
    // Own or outside is decided by the park, not by the company number.
    if (b.park == company.park) p.shares_own = std::uint16_t(p.shares_own + 1);
    else p.shares_outside = std::uint16_t(p.shares_outside + 1);
    p.share_price_prev = p.share_price;
    // The price rises before it is paid, so a share quoted at 10000 costs 10100. The buyer's cash
    // is not checked here; shares_trade_step compares it beforehand.
    p.share_price = clamp32(std::int64_t(p.share_price) + 100);
    if (is_local(buyer)) ledger_add(ledger_share_purchase, -p.share_price);
    else b.cash = clamp32(std::int64_t(b.cash) - p.share_price);
    // Comes after the payment: the buyer pays 15100 and then holds two shares at 7550. One halving
    // is enough for a price that started at 15000 or less.
    if (p.share_price > price_ceiling && p.shares_total < 26000) split(n);
    p.market_value_high = clamp32(std::max<std::int64_t>(p.market_value_high, market_value(p)));
    // Takes effect for parks with 26000 shares or more, which no longer split.
    p.share_price = std::min(p.share_price, price_ceiling);

    // The local player is told of purchases in its own park by others, not of its own.
    if (company.park == current_park_index() && buyer != current_company_index()) {
        PlayerRecord& pr = current_player_record();
        pr.share_buy_time = std::int32_t(s.game_clock);
        pr.share_buyer = b.name_index;
        // The total was tested for zero above, and a split doubles both numbers, so the percentage
        // holds: 1 share of 10 gives 10.
        pr.share_buyer_percent = std::uint8_t(std::uint32_t(b.shares_held[company.park]) * 100 / p.shares_total);
    }
    return true;
}

bool share_sell(int n, int seller) {
    Sim& s = sim();
    if (!valid_company(n) || !valid_company(seller)) return false;
    const CompanyRecord& company = s.companies[std::size_t(n)];
    ParkStats& p = park_of(n);
    CompanyRecord& c = s.companies[std::size_t(seller)];
    // The test for a holding also keeps the unsigned counts below from wrapping under zero.
    if (company.state == company_none || p.shares_total == 0 || c.shares_held[company.park] == 0) return false;

    c.shares_held[company.park] = std::uint16_t(c.shares_held[company.park] - 1);
    p.shares_free = std::uint16_t(p.shares_free + 1);
    if (c.park == company.park) p.shares_own = std::uint16_t(p.shares_own - 1);
    else p.shares_outside = std::uint16_t(p.shares_outside - 1);
    p.share_price_prev = p.share_price;
    // The seller gets the lowered price, so buying at 10100 and selling at once brings back 10000.
    // The price is not held at price_floor here, and a park sold down to it fails at the year end.
    p.share_price = clamp32(std::int64_t(p.share_price) - 100);
    if (is_local(seller)) ledger_add(ledger_share_sale, p.share_price);
    else c.cash = clamp32(std::int64_t(c.cash) + p.share_price);
    p.market_value_low = clamp32(std::min<std::int64_t>(p.market_value_low, market_value(p)));
    return true;
}

void shares_trade_step(int company) {
    Sim& s = sim();
    if (!valid_company(company)) return;
    CompanyRecord& c = s.companies[std::size_t(company)];
    if (c.state == company_none || c.state == company_local_human) return;
    const ShareParams& t = share_params();
    const std::uint16_t q = c.park;
    ParkStats& own = s.parks[q];
    // The balance before the trade; every decision below uses it, and the loan part reads c.cash
    // afresh.
    const std::int64_t cash = c.cash;
    const std::int32_t reserve = param(t.cash_reserve, c, c.second_column);
    const std::int32_t floor = param(t.buy_cash_floor, c, c.second_column);
    const std::int32_t buyback = param(t.own_buyback_base, c, c.second_column);
    const std::int32_t holding_weight = param(t.holding_weight, c, c.risk);
    const std::int32_t free_weight = param(t.free_weight, c, c.risk);
    const std::int64_t now = s.game_clock;

    // The score below which a holding is sold. A company short of its reserve after time 12000
    // gets a limit so high that nearly any holding qualifies; otherwise the limit is 100 under
    // strongly negative loan pressure with little cash, or 0.
    std::int64_t d = cash < reserve && now > 12000                ? 1000000
                     : c.loan_pressure < -100 && cash < 50000      ? 100
                                                                   : 0;
    // Additions to the own park's score, e when weighing a purchase and f when weighing a sale. A
    // threat from a rich rival raises them in the loop.
    std::int64_t e = buyback, f = buyback;
    std::int64_t best = 0, largest_share = 0, bonus = 0;
    int buy_target = -1, sell_target = -1, favourite = -1;
    // The cost of half the own shares at today's price, 50000 for 10 shares at 10000. A company
    // with more cash than this could take over the park.
    const std::int64_t own_half_value = std::int64_t(own.shares_total) * own.share_price / 2;

    for (int i = 0; i < company_count; ++i) {
        const CompanyRecord& other = s.companies[std::size_t(i)];
        if (other.park >= park_count) continue;
        const std::uint16_t o = other.park;
        const ParkStats& op = s.parks[o];
        bool considered = o != q && (op.shares_free > 0 || c.shares_held[o] > 0);
        // A human company's park can also come in when its player's last recorded purchase is over
        // 1000 time units old. Even with nothing to trade there, it can still change the favourite
        // and the additions e and f.
        if (!considered && is_human(other)) {
            const PlayerRecord* pr = player_of(i);
            considered = pr && now - pr->share_buy_time > 1000;
        }
        if (!considered) continue;

        // Skipped parks draw no random number, so a change to the tests above shifts all later
        // draws. The added 1 keeps the divisor above zero; a risk of 4 adds 0 to 32.
        std::int64_t k = park_score(c, op) + std::int64_t(sim_random_next() % (std::uint32_t(c.risk) + 1)) * 8;
        if (op.shares_total > 0) {
            k -= std::int64_t(op.shares_free) * 100 * free_weight / op.shares_total;
            const std::int64_t held = std::int64_t(c.shares_held[o]) * 100 / op.shares_total;
            // Stakes around one half count four times: 45 percent at weight 2 adds 360, while 60
            // percent adds 120.
            k += held >= 41 && held <= 59 ? 4 * held * holding_weight : held * holding_weight;
            if (i == c.trade_favourite) k += c.trade_bonus;
            const std::int64_t share = std::int64_t(other.shares_held[q]) * 100 / op.shares_total;
            if (share > largest_share) {
                largest_share = share;
                favourite = i;
                bonus = param(t.holder_bonus, c, c.second_column) * share;
            }
        }
        if (std::int64_t(other.cash) - own_half_value > 0) {
            // With equal stakes only f is raised, so the company keeps its shares without hurrying
            // to buy more. A buyback of 5 becomes 650.
            if (c.shares_held[q] < other.shares_held[q]) e = 30 * std::int64_t(buyback) + 500;
            if (c.shares_held[q] < other.shares_held[q] + 1) f = 30 * std::int64_t(buyback) + 500;
        }
        if (k < d && c.shares_held[o] > 0) {
            // Lowering the limit leaves the worst-scored holding as the one to sell.
            d = k;
            sell_target = i;
        }
        if (k - op.share_price / 32 > best && op.shares_free > 0 && reserve < cash - op.share_price) {
            best = k;
            buy_target = i;
        }
    }
    // Kept for later steps, where the favourite's park gets the bonus; without a new favourite the
    // old one stays.
    if (favourite >= 0) {
        c.trade_favourite = std::uint8_t(favourite);
        c.trade_bonus = std::int16_t(std::clamp<std::int64_t>(bonus / 2, -32768, 32767));
    }

    if (own.shares_free > 0) {
        std::int64_t score = park_score(c, own);
        if (own.shares_total > 0) {
            score -= std::int64_t(own.shares_free) * 100 * free_weight / own.shares_total;
            const std::int64_t held = std::int64_t(c.shares_held[q]) * 100 / own.shares_total;
            // For the own park the fourfold band is 31 to 50 percent, up to the point of holding
            // half.
            score += held >= 31 && held <= 50 ? 4 * held * holding_weight : held * holding_weight;
        }
        if (best < e + score - own.share_price / 32 && reserve < cash - own.share_price) buy_target = company;
        if (f + score < d && c.shares_held[q] > 0) sell_target = company;
    }

    // A sale goes before a purchase, and at most one of the two is made. Other parks need cash
    // above the floor; the own park needs a quarter of it, or any cash at all before time 12000.
    // With a floor of 13000 that is 13000 against 3250.
    if (sell_target >= 0 && (sell_target != buy_target || cash < reserve)) {
        share_sell(sell_target, company);
    } else if ((buy_target >= 0 && cash > floor) ||
               (buy_target == company && (cash > floor / 4 || (now < 12000 && cash > 0)))) {
        // share_buy notes the time for the local player's park only; this covers other human
        // players, whose time the loop tests.
        if (share_buy(buy_target, company) && is_human(s.companies[std::size_t(buy_target)]))
            if (PlayerRecord* pr = player_of(buy_target)) pr->share_buy_time = std::int32_t(now);
    }

    const std::int64_t after = c.cash;
    if (after < floor) c.loan_pressure = std::int16_t(c.loan_pressure + 10);
    else if (after < reserve) c.loan_pressure = std::int16_t(c.loan_pressure + 20);
    else if (after < 0) c.loan_pressure = std::int16_t(c.loan_pressure + 50);
    // Pressure has to build up first: with a loan of 50000 it must pass 295, and 30 steps ending
    // below the floor add 300. The own shares must also be worth the loan after borrowing, here
    // 100000.
    if (c.loan_pressure > c.loan / 256 + 100 &&
        std::int64_t(own.shares_total) * own.share_price >= std::int64_t(c.loan) + loan_step) {
        c.loan = clamp32(std::int64_t(c.loan) + loan_step);
        c.cash = clamp32(std::int64_t(c.cash) + loan_step);
        c.loan_pressure = 0;
    }
}

void shares_year_update() {
    Sim& s = sim();
    static constexpr std::array<std::int64_t, 10> weights = {100, 95, 85, 75, 65, 55, 45, 35, 25, 10};
    std::int64_t received = 0, paid = 0, loans = 0;

    for (int n = 0; n < company_count; ++n) {
        CompanyRecord& c = s.companies[std::size_t(n)];
        if (c.state == company_none || c.park >= park_count) continue;
        const std::uint16_t q = c.park;
        ParkStats& p = s.parks[q];

        std::int64_t history = 0;
        // Newest year first, at full weight. The sum is taken before the shift, so the oldest year
        // still counts.
        for (int i = 9; i >= 0; --i) history += weights[std::size_t(i)] * c.history[std::size_t(i)] / 100;
        p.history_value = clamp32(history);
        // Runs from the oldest slot down, so each value is copied before it is overwritten.
        for (int i = 9; i > 0; --i) c.history[std::size_t(i)] = c.history[std::size_t(i - 1)];
        c.history[0] = 0;
        c.value_160 = 1860;

        // Cash at this company's turn, after what earlier companies drew from it; dividends it
        // receives below are not added.
        std::int64_t worth = c.cash;
        for (int i = 0; i < company_count; ++i) {
            CompanyRecord& payer = s.companies[std::size_t(i)];
            if (payer.park >= park_count) continue;
            const std::uint16_t o = payer.park;
            const std::int64_t held = c.shares_held[o];
            worth += held * s.parks[o].share_price;
            // Own shares count towards worth but pay no dividend. The test of the total also
            // prevents a division by zero.
            if (i == n || payer.state == company_none || held == 0 || payer.cash <= 0 || s.parks[o].shares_total == 0) continue;
            // Half the payer's cash is spread over all its shares: 1 of 10 shares on 50000 gives
            // 2500. A computer payer's cash falls at once, so a later holder shares in 47500.
            const std::int64_t dividend = std::int64_t(payer.cash) * held / (2 * std::int64_t(s.parks[o].shares_total));
            if (c.state == company_computer) c.cash = clamp32(std::int64_t(c.cash) + dividend);
            else if (is_local(n)) received += dividend;
            if (payer.state == company_computer) payer.cash = clamp32(std::int64_t(payer.cash) - dividend);
            else if (is_local(i)) paid += dividend;
        }
        if (is_human(c))
            for (const PendingOrder& item : s.orders) worth += std::int64_t(item.stock_level) * item.unit_price;

        // Runs before the new price is set, so last year's floor and the sales since then count.
        if (worth < 0 || p.share_price <= price_floor) {
            current_player_record().bankruptcy_notice = 1;
            p.park_open = 0;
            c.state = company_none;
            c.name_index = 0;
            p.coaster_size = 255;
            p.share_price = 0;
            p.shares_total = 0;
            for (int o = 0; o < park_count; ++o) {
                const std::uint16_t held = c.shares_held[std::size_t(o)];
                // Shares of other parks go back to their free counts and lower those prices by one
                // per share; the own park's counts are wiped below.
                if (held == 0 || o == q) continue;
                ParkStats& other = s.parks[std::size_t(o)];
                other.share_price_prev = other.share_price;
                other.shares_free = std::uint16_t(other.shares_free + held);
                other.share_price = clamp32(std::int64_t(other.share_price) - held);
                other.market_value_low = clamp32(std::min<std::int64_t>(other.market_value_low, market_value(other)));
                other.shares_outside = std::uint16_t(other.shares_outside - held);
                other.share_price = std::max(other.share_price, price_floor);
                c.shares_held[std::size_t(o)] = 0;
            }
            p.shares_own = 0;
            // Holders of the failed park lose their shares without payment.
            for (CompanyRecord& holder : s.companies) holder.shares_held[q] = 0;
            p.shares_outside = 0;
            p.shares_free = 0;
            s.yearly_company_count = std::uint16_t(s.yearly_company_count - 1);
            // A closed company gets no new price, and its loan stays out of the economy index.
            continue;
        }

        p.share_price_prev = p.share_price;
        // Example: 500 visitors, bus average 20, rank bonus 1, 100000 cash, 50000 loan, no
        // history, old price 10000, interest 32 and a draw of 100 give 2720 + 256 + 1562 + 10000 -
        // 256 - 1600 + 3712 = 16394. With all shares free 100 comes off, and one split leaves
        // 8147.
        std::int64_t price = 8 * (std::int64_t(p.visitors_this_year) - 8 * p.bus_capacity_avg) + 256 * std::int64_t(p.rank_bonus) +
                             (std::int64_t(c.cash) - c.loan) / 32 + std::int64_t(p.history_value) / 256 + p.share_price -
                             8 * std::int64_t(s.interest_rate) - 16 * std::int64_t(sim_random_next() % 200) + 3712;
        if (p.shares_total > 0) price -= std::int64_t(p.shares_free) * 100 / p.shares_total;
        p.share_price = clamp32(std::max<std::int64_t>(price, price_floor));
        while (p.share_price > price_ceiling && p.shares_total <= 25999 && p.shares_total > 0) split(n);
        p.share_price = std::clamp(p.share_price, price_floor, price_ceiling);
        p.market_value_low = clamp32(std::min<std::int64_t>(p.market_value_low, market_value(p)));
        p.market_value_high = clamp32(std::max<std::int64_t>(p.market_value_high, market_value(p)));
        loans += c.loan;
    }

    // The player's dividends are booked once, after the loop, so its cash stays the same for every
    // holder that draws on it.
    ledger_add(ledger_dividend_received, clamp32(received));
    ledger_add(ledger_dividend_paid, clamp32(-paid));
    // Loans of 2000000 give 5, and the draw makes that 3 to 8.
    const std::int64_t economy = std::max<std::int64_t>(1, loans / 400000 - sim_random_next() % 6 + 3);
    s.economy_index = std::uint16_t(std::min<std::int64_t>(economy, 0xFFFF));
    // Prices above used the old rate; this one counts from the next year end. An index of 1 gives
    // at least 3 x 128 / 12 = 32.
    s.interest_rate = std::int16_t(std::min<std::int64_t>((s.economy_index + sim_random_next() % 2 + 2) * 128 / 12, 32767));
    const int fall = s.economy_index * 100 / 128;
    for (const CompanyRecord& c : s.companies)
        if (c.state != company_none && c.park < park_count)
            s.parks[c.park].pay_attitude_a = std::int16_t(s.parks[c.park].pay_attitude_a - fall);
}

}  // namespace wendmoor
