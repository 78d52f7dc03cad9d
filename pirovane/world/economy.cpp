/*
 * Runs the cities' markets: single purchases and sales, the regular drift of prices and stocks,
 * the standing orders in family warehouses and the set-up of a new game. Stocks are kept in
 * 1/256ths of a unit, so a trade moves them by 256 and the high byte is the whole number on hand.
 * citylist_new_game_market must run its stages in order, since the later ones read the prices,
 * stocks and trade marks set by the first.
 */
#include "pirovane/world/economy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/int_math.h"
#include "pc/program.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/memory.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/relics.h"
#include "pirovane/world/groups.h"

namespace pirovane {

namespace {

int rnd() { return pc::crt::rand(); }

bool is_guard(int good) { return good == good_heavy_guards || good == good_light_guards; }

constexpr std::int32_t price_field_max = 65535;

bool traded(const CityRecord& c, int good) { return c.availability[good] == 101; }

// Division rounding down, also for negative numbers.
int floor_div(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

}  // namespace

int city_guard_kind(const CityRecord* city, int good) {
    if (!is_guard(good)) return good;
    if (city->good_flags[good] & 1) return good;
    return good == good_heavy_guards ? good_light_guards : good_heavy_guards;
}

// Tests a purchase without making it. The result is the price plus 1, so that even a price of 0
// differs from a refusal.
int city_item_price_check(const CityRecord* city, int good, std::int32_t money) {
    if (good < 0 || good >= goods_count) return 0;
    good = city_guard_kind(city, good);
    int price = load_price(city->price[good]);
    if (city->stock[good] < 256 || money < price) return 0;
    return price + 1;
}

// good is rewritten to the kind of guards the city really sells, even when the purchase then fails
// for want of stock or money, so the caller must read it back.
int city_item_buy(CityRecord* city, int* good, std::int32_t* money) {
    if (*good < 0 || *good >= goods_count) return 0;
    *good = city_guard_kind(city, *good);
    int g = *good;
    if (city->stock[g] < 256) return 0;
    int price = load_price(city->price[g]);
    if (*money >= price) {
        // Guards are not taken from the stock, so buying them does not use it up.
        if (!is_guard(g)) city->stock[g] = pc::u16(city->stock[g] - 256);
        *money -= price;
        return price + 1;
    }
    int cp = game.current_player;
    if (player_is_human(cp) && !game.families[cp].money_warning) {
        msgbox_show(nullptr, 1, "Not enough money for next item!");
        game.families[cp].money_warning = 1;
    }
    return 0;
}

int city_item_sell(CityRecord* city, int good, std::int32_t* money) {
    if (good < 0 || good >= goods_count) return 0;
    if (good < good_heavy_guards) {
        if ((city->stock[good] >> 8) >= city->max_stock[good]) return 0;
        // 65279 + 256 is exactly 65535, the most the field holds, so anything from there up is set
        // to that instead of wrapping round.
        city->stock[good] = city->stock[good] > 65278 ? 0xFFFF : pc::u16(city->stock[good] + 256);
    }
    int price = load_price(city->price[good]);
    *money += price;
    return price + 1;
}

int citylist_disturb_area(CityList* list, int x, int y, int radius, int strength) {
    // strength carries two meanings: up to 256 the call also ages the plague, above that 256 is
    // taken off and the plague is left alone. 258 therefore acts as a plain 2, while -3 ages the
    // plague, raises prices as 3 would and spares the hire lists.
    bool ages_plague = strength <= 256;
    if (ages_plague) ++list->plague_timer;
    else strength -= 256;
    int m = std::abs(strength);
    int cities = 0;
    for (int i = 0; i < list->count; ++i) {
        CityRecord& c = list->cities[i];
        int d = city_distance(&c, x, y, 0);
        if (d > radius) continue;
        ++cities;
        for (int g = 0; g < goods_count; ++g) {
            if (c.normal_stock[g] != 0) continue;
            // Goods the city does not stock itself get dearer.
            long price = c.price[g] + long(m) * c.price[g] / (d + 10);
            // At m = 3 a price of 100 rises by 300 / 10 = 30 in the centre and by 300 / 15 = 20 at
            // distance 5. Three times the base price is the limit, and a price already above it is
            // brought down to it.
            long cap = std::min(3L * c.base_price[g], long(price_field_max));
            c.price[g] = pc::u16(std::min(price, cap));
        }
        if (strength >= 0)
            for (auto& h : c.hire)
                if (rnd() % 50 < m - d) h |= 0x80;
        if (ages_plague && c.plague >= 3) c.plague = std::uint8_t(c.plague + 5 + rnd() % 6);
    }
    return cities;
}

void citylist_market_step(CityList* list) {
    if (!list) return;
    for (int i = 0; i < list->count; ++i) {
        CityRecord& c = list->cities[i];
        for (int g = 0; g < goods_count; ++g) {
            std::int32_t units = pc::s16(c.stock[g]) >> 8;
            std::int32_t half = std::int8_t(c.max_stock[g]) >> 1;
            // A stock far from its half-full mark can push the target past
            // what a price holds; it stops at the field's ends.
            std::int32_t target = std::clamp<std::int32_t>(c.base_price[g] * (half - units + 100) / 100, 0, price_field_max);
            std::int32_t price = c.price[g];
            // A sixth of the gap closes each step. With a half mark of 15 and 30 units in stock
            // the target is 85% of the base: from 1000 the price goes to 850 + 150 * 5 / 6 = 975.
            c.price[g] = pc::u16(target + (price - target) * 5 / 6);
            std::int32_t normal = c.normal_stock[g];
            // A fifth of the gap closes: a normal 7680 and a stock of 2560 give 7680 - 4096 =
            // 3584, or 14 units. A surplus is cut at once to less than one unit above normal.
            std::int32_t stock = normal + (std::int32_t(c.stock[g]) - normal) * 4 / 5;
            if (stock > normal + 255) stock = normal + 255;
            c.stock[g] = pc::u16(stock);
        }
        if (c.damage != 0) {
            if (c.damage > 4) c.damage = 4;
            // The call reaches over the whole list, so nearby cities later in it have their prices
            // raised before their own turn in this loop.
            citylist_disturb_area(list, c.x, c.y, 3, -3);
            --c.damage;
        }
    }
}

void citylist_warehouses_step(CityList* list) {
    if (!list) return;
    int p = game.current_player;
    if (p < 0 || p > 3) return;
    FamilyRecord& f = game.families[p];
    f.money_warning = 1;  // this step never shows the warning
    for (int i = 0; i < list->count; ++i) {
        CityRecord& c = list->cities[i];
        int slots = std::min<int>(c.warehouse_slots[p], 32);
        for (int s = 0; s < slots; ++s) {
            std::uint8_t& slot = c.warehouse_goods[p][s];
            // The low six bits hold the good plus 1, with 0x80 an order to buy and 0x40 an order
            // to sell; 0 is an empty slot. An order that cannot be met stays in the slot for the
            // next call.
            int g = (slot & 63) - 1;
            if (g < 0 || g >= goods_count) continue;
            if (slot & 0x80) {
                g = city_guard_kind(&c, g);
                int price = load_price(c.price[g]);
                if (c.stock[g] < 256 || f.money < price) continue;
                if (!is_guard(g)) c.stock[g] = pc::u16(c.stock[g] - 256);
                f.money -= price;
                slot = std::uint8_t(g + 1);
                c.warehouse_quantity[p][s] = pc::u16(price);
            } else if (slot & 0x40) {
                if (!is_guard(g)) {
                    if ((c.stock[g] >> 8) >= c.max_stock[g]) continue;
                    c.stock[g] = c.stock[g] >= 0xFEFF ? 0xFFFF : pc::u16(c.stock[g] + 256);
                }
                f.money += load_price(c.price[g]);
                slot = 0;
                c.warehouse_quantity[p][s] = 0;
            }
        }
        if (c.plague < 3) citylist_disturb_area(list, c.x, c.y, 1, 258);
    }
}

int warehouse_enlarge_offer(CityRecord* city) {
    int p = game.current_player;
    if (p < 0 || p > 3) return 0;
    FamilyRecord& f = game.families[p];
    if (city->warehouse_slots[p] >= 32 || !city->open_to[p] || f.money < 250) return 0;
    if (msgbox_show(nullptr, 3, "Add eight to warehouse size for 250 Florins?") != 1) return 0;
    if (player_is_human(p)) snd_wave_play("S\\VILLA.WAV", 0x800, 0, 64);
    f.money -= 250;
    city->warehouse_slots[p] = std::uint8_t(city->warehouse_slots[p] + 8);
    return 1;
}

namespace {

void market_goods(CityList* list) {
    for (int i = 0; i < list->count; ++i) {
        CityRecord& c = list->cities[i];
        for (int g = 0; g < goods_count; ++g) {
            int base = CommodityTable[g].base_price;
            if (is_guard(g) || rnd() % 100 < c.availability[g]) {
                c.availability[g] = 101;
                std::uint16_t price;
                // A base price already in the record counts in tens, so 85 becomes 850. Without
                // one the table's price is varied: 1000 gives 1000 - 94 = 906 on the lowest roll
                // and 1093 on the highest.
                if (c.base_price[g] != 0) price = pc::u16(c.base_price[g] * 10);
                else price = pc::u16(base + floor_div((rnd() % 25 - 12) * base, 128));
                c.base_price[g] = c.price[g] = price;
                int normal = c.normal_stock[g] ? c.normal_stock[g] * 256 : 30 * 256;
                normal = std::min(normal, 30 * 256);
                c.normal_stock[g] = c.stock[g] = pc::u16(normal);
                c.max_stock[g] = std::uint8_t(c.stock[g] / 256);
            } else {
                int ceiling = CommodityTable[g].ceiling;
                // 29900 holds the place until market_distances finds a source that delivers for
                // less.
                c.base_price[g] = c.price[g] = 29900;
                c.stock[g] = c.normal_stock[g] = 0;
                c.availability[g] = 0;
                int most = ceiling + (rnd() % 25 - 12) * ceiling / 128;
                c.max_stock[g] = std::uint8_t(std::min(most, 40));
            }
        }
    }
}

// Each good goes from the cities that trade it to the ones that do not, at
// the price of its cheapest source plus the travel mark-up.
void market_distances(CityList* list) {
    int n = list->count;
    std::size_t cells = std::size_t(n) * std::size_t(n);
    if (!list->travel) {
        list->travel = static_cast<std::uint8_t*>(heap_alloc_retry(std::max<std::size_t>(cells, 1)));
        if (!list->travel) fatal_exit("Critical memory shortage!");
        std::memset(list->travel, 0, std::max<std::size_t>(cells, 1));
    }
    std::uint8_t* t = list->travel;
    for (int a = 0; a < n; ++a) {
        CityRecord& A = list->cities[a];
        bool trades_any = false;
        for (int g = 0; g < goods_count; ++g) trades_any |= traded(A, g);
        if (!trades_any) continue;
        for (int b = 0; b < n; ++b) {
            std::uint8_t& e = t[std::size_t(a) * std::size_t(n) + std::size_t(b)];
            if (a == b) {
                e = 0;
                continue;
            }
            // 0 in the table means not worked out yet. The opposite entry is reused if its row was
            // filled; rows of cities that trade nothing are skipped and may still hold 0.
            if (b < a && e == 0) e = t[std::size_t(b) * std::size_t(n) + std::size_t(a)];
            if (e == 0) e = std::uint8_t(city_distance(&A, list->cities[b].x, list->cities[b].y, 1));
        }
        for (int g = 0; g < goods_count; ++g) {
            if (!traded(A, g)) continue;
            int D = CommodityTable[g].distance_divisor;
            long P = A.price[g];
            int k = (A.good_flags[g] >> 1) & 7;
            if (k == 0) k = 3;
            int h = k <= 3 ? k : 2 * k - 3;
            for (int b = 0; b < n; ++b) {
                if (b == a) continue;
                CityRecord& B = list->cities[b];
                if (traded(B, g)) continue;
                long c = t[std::size_t(a) * std::size_t(n) + std::size_t(b)];
                // The mark-up steepens with distance: for P = 1000, D = 100 and c = 60 it is 600,
                // plus 1000 * 35 / 200 = 175, plus 1000 * 10 / 400 = 25, so e = 1800.
                long e = P + P * c / D;
                if (c > 25) e += P * (c - 25) / (2 * D);
                if (c > 50) e += P * (c - 50) / (4 * D);
                if (c > 75) e += P * (c - 75) / (3 * D);
                if (e < B.price[g]) B.base_price[g] = B.price[g] = pc::u16(e);
                if (h > 1) {
                    // From a normal stock of 7680 with h = 3, 3840 - 512 * c is left on arrival:
                    // 1280 or 5 units at distance 5, nothing from 8 on. The source that leaves the
                    // most decides the stock.
                    long s = long(A.normal_stock[g]) / 2 - c * (1024 / (h - 1));
                    if (s > 0 && s > B.stock[g]) B.normal_stock[g] = B.stock[g] = pc::u16(s);
                }
            }
        }
    }
    mem_delete(list->travel);
    list->travel = nullptr;
}

void market_holders_and_relics(CityList* list) {
    int relic_count = relics_load(nullptr, -1);
    std::vector<bool> used(std::size_t(std::max(relic_count, 0)), false);
    int placed = 0;
    for (int i = 0; i < list->count; ++i) {
        CityRecord& c = list->cities[i];
        if (rnd() > 16384) c.good_flags[good_light_guards] &= std::uint8_t(~1);
        else c.good_flags[good_heavy_guards] &= std::uint8_t(~1);
        int holder = c.holder;
        // A holder above 100 is a chance in percent, so 170 opens the city on 70 rolls of 100;
        // otherwise only a city already with the allies is open.
        bool open = holder > 100 ? rnd() % 100 < holder - 100 : holder == owner_allies;
        c.holder = std::uint8_t(open ? owner_allies : owner_pirates);
        for (auto& o : c.open_to) o = open ? 1 : 0;
        c.relic = 0;
        if (placed < relic_count && city_distance(&c, game.venice_x, game.venice_y, 0) > 12 && rnd() > 20000) {
            int r;
            // The loop ends because placed is below relic_count, so at least one relic is still
            // unused.
            do r = rnd() % relic_count;
            while (used[std::size_t(r)]);
            used[std::size_t(r)] = true;
            ++placed;
            c.relic = std::uint8_t(r + 1);
            int factor = open ? std::max((rnd() & 31) + (rnd() & 31), 10) : std::max((rnd() & 127) + (rnd() & 127), 25);
            c.relic_factor = std::uint8_t(factor);
        }
        c.plague = 3;
    }
    list->plague_timer = 0;
}

}  // namespace

void citylist_hire_lists_build(CityList* list) {
    for (int i = 0; i < list->count; ++i) {
        CityRecord& c = list->cities[i];
        c.damage = 0;
        long worth = 0;
        for (int g = 0; g < goods_count; ++g)
            if (traded(c, g)) worth += long(c.normal_stock[g] / 256) * CommodityTable[g].base_price;
        int W = int(worth / 750);
        int kind = rnd() % 30 + 70 < W ? 12 : 13;
        int a = std::min((W + 10) / 50, 15);
        int b = std::min(a + (W + 5) / 33, 15);
        int e = std::min(b + (W + 5) / 20, 15);
        // A worth of 75000 gives W = 100 and the limits a = 2, b = 5 and e = 10: two entries of 8,
        // three of 12, five of 14 and five of 255. kind is certain to be 12 from W = 100 up and 13
        // at 70 or below.
        for (int j = 0; j < 15; ++j) c.hire[j] = std::uint8_t(j < a ? 8 : j < b ? kind : j < e ? 14 : 255);
    }
}

void citylist_new_game_market(CityList* list) {
    if (!list) return;
    market_goods(list);
    market_distances(list);
    market_holders_and_relics(list);
    citylist_hire_lists_build(list);
}

}  // namespace pirovane
