/*
 * Builds the current player's end-of-turn ledger as lines of text and carries out what he chooses
 * to do with it. budget_screen_run fills the list and runs the dialog, whose commands budget_proc
 * passes on to paying or removing. budget_list_fill also recomputes the totals in screens.budget,
 * and paying relies on them, so the list must be filled again after any change to pay, companies
 * or guards. Removing a line works from the text read back out of the list, so the wording and
 * column widths of the lines cannot change without changing the code that parses them.
 */
#include "pirovane/screens/budget_screen.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pirovane/gui/button.h"
#include "pirovane/gui/listbox.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/pcx.h"
#include "pirovane/world/church.h"
#include "pirovane/world/politics.h"
#include "pirovane/answer_hook.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/threat.h"
#include "pirovane/screens/screen_state.h"

namespace pirovane {


namespace {

const char* const dashes = "-------------------------------";
const char* const owe_text =
    "You currently owe more than\nyou have.  You must\ncancel political money or\nrelease mercenaries.\nIf Guards are "
    "not payed,\nthey will turn to pirating!";

constexpr int heavy_guard_pay = 15;
constexpr int light_guard_pay = 10;

bool starts_with_ignoring_case(const char* text, const char* prefix) {
    // A text shorter than the prefix fails at its terminating zero, so the loop does not read past
    // it.
    for (; *prefix; ++text, ++prefix)
        if (std::toupper(static_cast<unsigned char>(*text)) != std::toupper(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

void add(LISTBOX* list, const char* text) { gui_send(list, msg_list_add, 0, gui_arg(text)); }

template <class... Args>
void addf(LISTBOX* list, const char* format, Args... args) {
    // Longer lines are cut to 79 characters. item_text reads them back into a buffer of the same
    // size.
    char line[80];
    std::snprintf(line, sizeof line, format, args...);
    add(list, line);
}

bool crusade_running() {
    // Two counter values mean that no crusade is on. Any other value counts as a running one.
    return game.church.crusade_counter != church_no_crusade && game.church.crusade_counter != church_crusade_refused;
}

// Guard holds of a group: what its guards are paid each turn.
std::int32_t group_guard_pay(const GroupRecord* g, int* heavy, int* light) {
    // Holds store the good plus one, hence the + 1 below. Two heavy guards and one light cost 2 *
    // 15 + 10 = 40.
    int h = 0, l = 0;
    for (const UnitRecord* u = g->units; u; u = u->next)
        for (std::uint8_t hold : u->holds) {
            if (hold == good_heavy_guards + 1) ++h;
            if (hold == good_light_guards + 1) ++l;
        }
    // Adds to the caller's counts rather than setting them, so one pair can gather several groups.
    // Either pointer may be null.
    if (heavy) *heavy += h;
    if (light) *light += l;
    return h * heavy_guard_pay + l * light_guard_pay;
}

std::string item_text(LISTBOX* list, int index) {
    // Starts empty, so an item that writes nothing comes back as an empty string.
    char buffer[80] = "";
    ListItemCopy copy{buffer, sizeof buffer};
    gui_send(list, msg_list_item, index, gui_arg(&copy));
    return buffer;
}

LISTBOX* the_list(DIALOG* d) { return static_cast<LISTBOX*>(dialog_find(d, budget_list)); }

// Lines a player can cut before anyone turns pirate: senators' pay and
// companies, Venice's own among them.
bool has_cuttable_line(LISTBOX* list) {
    int n = int(gui_send(list, msg_list_count, 0, 0));
    for (int i = 0; i < n; ++i) {
        std::string line = item_text(list, i);
        // The first row of dashes ends the incomes and expenses. What follows is only sums.
        if (line.empty() || line[0] == '-') break;
        if (starts_with_ignoring_case(line.c_str(), "SENA") || starts_with_ignoring_case(line.c_str(), "MERC") ||
            starts_with_ignoring_case(line.c_str(), "The Venice Home"))
            return true;
    }
    return false;
}

// The unpaid guards take to piracy with their caravans: groups carrying
// guards, in list order, until what the guards are owed of the deficit is
// covered. Groups without guards were never in the guards' hands.
int unpaid_guards_turn_pirate(std::int32_t deficit) {
    int p = game.current_player;
    // The guards answer for no more than their own pay. With a deficit of 500 and guards costing
    // 125, only 125 has to be covered.
    std::int32_t owed = deficit < screens.budget.guards ? deficit : screens.budget.guards;
    int turned = 0;
    GroupRecord* g = game.group_list;
    while (g && owed > 0) {
        // Read before group_remove takes the group away, after which g must not be used.
        GroupRecord* next = g->next;
        std::int32_t pay = g->owner == p ? group_guard_pay(g, nullptr, nullptr) : 0;
        if (pay > 0) {
            // A group goes as a whole, so this can overshoot: 25 owed less a group's 60 leaves
            // -35, and the loop ends.
            owed -= pay;
            // The zone's pirates or brigands grow by the guards who joined them.
            threat_zone_adjust(g->x, g->y, pay, -1);
            // Comes after the zone call, which still needs the group's position.
            group_remove(g);
            ++turned;
        }
        g = next;
    }
    return turned;
}

// Returns 1 on every path, meaning the command was handled. Whether the dialog closes, and with
// which code, is decided by the calls to dialog_end.
int pay_and_end(DIALOG* d, int code) {
    FamilyRecord& f = game.families[game.current_player];
    LISTBOX* list = the_list(d);
    // A net income makes the total negative, so a player with no money at all still passes. One
    // already in debt can fall short even in a turn that earns.
    if (f.money < screens.budget.total) {
        if (list && has_cuttable_line(list)) {
            msgbox_show(d, msgbox_ok, owe_text);
            return 1;
        }
        if (msgbox_show(d, msgbox_ok_cancel,
                        "You can not afford the\ncaravan guards you have.\nIf some caravans are in cities,\n'CANCEL' "
                        "now and release them.\nOtherwise, the unpaid\nguards will turn pirate.") != 1) {
            dialog_end(d, 0);
            return 1;
        }
        // On this path no money is charged. The lost groups stand in for the payment.
        int turned = unpaid_guards_turn_pirate(screens.budget.total - f.money);
        char text[48];
        std::snprintf(text, sizeof text, "%d Group(s) turned pirate!", turned);
        msgbox_show(d, msgbox_ok, text);
        dialog_end(d, code);
        return 1;
    }
    if (screens.budget.office_pay > 0 && screens.budget.office != 0) {
        // At least half the office's budget has to be spent. Of 3000 with 1000 spent, 3000 - 2 *
        // 1000 = 1000 is missing, which costs 1000 / 200 = 5 points. Less than 200 missing costs
        // nothing and asks nothing.
        std::int32_t shortfall = screens.budget.office_pay - 2 * screens.budget.spent;
        if (shortfall > 0 && shortfall / 200 >= 1) {
            if (msgbox_show(d, msgbox_ok_cancel, "You may lose popularity for under spending your budget.") != 1) {
                dialog_end(d, 0);
                return 1;
            }
            // Asked for only after the player has agreed. The message reports the change that came
            // back, which need not be the number requested.
            int change = player_popularity_change(game.current_player, -(shortfall / 200));
            if (change != 0) {
                char text[96];
                std::snprintf(text, sizeof text, "%d Popularity lost\nfor not spending the\n%s budget!", -change,
                              screens.budget.office == office_road_builder ? "road improvement" : "military");
                msgbox_show(d, msgbox_ok, text);
            }
        }
    }
    // Charged last, once no question can send the player back. A negative total adds money.
    f.money -= screens.budget.total;
    dialog_end(d, code);
    return 1;
}

// After a line is gone the same index points at the line that followed it. If the index lies past
// the end, the last line is taken: index 4 in a list of four becomes 3.
void reselect(LISTBOX* list, int index) {
    int n = int(gui_send(list, msg_list_count, 0, 0));
    if (n > 0) gui_send(list, msg_set_value, index < n ? index : n - 1, 0);
}

int remove_line(DIALOG* d) {
    LISTBOX* list = the_list(d);
    int selected = list ? int(gui_send(list, msg_get_value, 0, 0)) : -1;
    if (selected < 0) {
        msgbox_show(d, msgbox_ok, "Must select something\nfrom the list to remove.");
        return 1;
    }
    const int p = game.current_player;
    std::string line = item_text(list, selected);
    if (starts_with_ignoring_case(line.c_str(), "SENA")) {
        // "Senatorial pay (" is 16 characters long, so the seat number starts at offset 16. atoi
        // skips the padding blank of " 5". Seats are shown from 1 and stored from 0, so this one
        // is seats[4].
        int seat = line.size() > 16 ? std::atoi(line.c_str() + 16) : 0;
        if (seat >= 1 && seat <= senate_seat_count && game.politics.seats[seat - 1].holder == p)
            game.politics.seats[seat - 1].pay = 0;
        // A seat without pay gets no line, so filling the list again makes the senator's line
        // vanish.
        budget_list_fill(list);
        reselect(list, selected);
        return 1;
    }
    if (starts_with_ignoring_case(line.c_str(), "MERC")) {
        // The line reads "Mercenary - <name right-aligned>, <upkeep>".
        std::string name = line.size() > 12 ? line.substr(12) : std::string();
        // Cuts off the upkeep, then the padding in front: "       Swiss,    -40" leaves "Swiss".
        std::size_t comma = name.find(", ");
        if (comma != std::string::npos) name.resize(comma);
        std::size_t start = name.find_first_not_of(' ');
        name = start == std::string::npos ? std::string() : name.substr(start);
        // The line shows the whole name: the company of that very name
        // first, else the first whose name begins so.
        MercCompany* found = nullptr;
        // An empty name must be kept out, because comparing zero characters matches any company in
        // the second pass.
        for (int exact = 1; exact >= 0 && !found && !name.empty(); --exact)
            for (MercCompany* c = game.merc_list; c && !found; c = c->next) {
                // Companies without a group, or in another player's service, may bear a matching
                // name and must not be released.
                if (!c->group || c->group->owner != p) continue;
                if (exact ? name == c->name : std::strncmp(c->name, name.c_str(), name.size()) == 0) found = c;
            }
        if (found) {
            merc_release(found);
            snd_wave_play("S\\SWDIN.WAV", 0x800, 0, 64);
        }
        budget_list_fill(list);
        reselect(list, selected);
        return 1;
    }
    msgbox_show(d, msgbox_ok, "Can't remove that.");
    return 1;
}

}  // namespace

// Writes one line per income or expense and adds it to the totals. Expenses count as positive in
// the total and incomes as negative, the reverse of the signs the lines show.
void budget_list_fill(LISTBOX* list) {
    const int p = game.current_player;
    const FamilyRecord& f = game.families[p];
    // Only a list that already had lines is repainted. The first fill happens before the dialog
    // runs.
    bool had_lines = gui_send(list, msg_list_count, 0, 0) > 0;
    gui_send(list, msg_list_clear, 0, 0);
    // The sums below add to these fields, so without the reset each new fill would count
    // everything again.
    screens.budget = BudgetTotals{};

    static const std::int32_t estate[3] = {200, 150, 100};
    std::int32_t income = f.start_option >= 0 && f.start_option <= 2 ? estate[f.start_option] : 0;
    if (income != 0) {
        addf(list, "Per turn Estate Income   %6d", int(income));
        screens.budget.total -= income;
    }
    // Also keeps the division below from dividing by zero.
    if (f.cardinals > 0 && game.church.house_size > 0) {
        // Multiplied before dividing, so whole numbers lose little. Five cardinals at a price of
        // 100 in a house of 24 bring 5 * 100 * 24 / 24 = 500, and 500 * 3 / 4 = 375 during a
        // crusade.
        std::int32_t indulgences = std::int32_t(f.cardinals) * game.church.price * 24 / game.church.house_size;
        if (crusade_running()) indulgences = indulgences * 3 / 4;
        addf(list, "Cardinal Indulgences     %6d", int(indulgences));
        screens.budget.total -= indulgences;
    }
    if (game.church.pope == p && game.church.takings != 0) {
        std::int32_t takings = game.church.takings;
        if (crusade_running()) takings = takings * 3 / 4;
        addf(list, "Sale of Cardinalships    %6d", int(takings));
        screens.budget.total -= takings;
    }
    for (int s = 0; s < senate_seat_count; ++s) {
        const SenateSeat& seat = game.politics.seats[s];
        if (seat.holder != p || seat.pay == 0) continue;
        addf(list, "Senatorial pay (%2d),      %5d", s + 1, -int(seat.pay));
        screens.budget.total += seat.pay;
    }
    static const char* const office_lines[3] = {"General of the Army Pay, %6d", "Fleet Admiral Pay,       %6d",
                                                 "Road Pay, (Spent %6ld) %6d"};
    // The three offices must be numbered 1 to 3 in a row, since office - 1 picks both the budget
    // and the line's text.
    for (int office = office_general; office <= office_road_builder; ++office) {
        if (politics_office_holder(office) != p) continue;
        std::int32_t pay = politics_budget_level(office - 1) * 1000;
        // The road line takes a long and an int. The casts must match its %ld and %d.
        if (office == office_road_builder) addf(list, office_lines[2], long(f.road_money), int(pay));
        else addf(list, office_lines[office - 1], int(pay));
        screens.budget.total -= pay;
        // Each office held overwrites the one before, though the pay of all of them enters the
        // total. A General with 3000 who also has a road budget of 0 ends up with an office_pay of
        // 0, and so meets no under-spending question.
        screens.budget.office = office;
        screens.budget.office_pay = pay;
    }
    for (MercCompany* c = game.merc_list; c; c = c->next) {
        if (!c->group || c->group->owner != p) continue;
        std::int32_t upkeep = merc_upkeep(c);
        if (c == game.merc_home_army) addf(list, "The Venice Home Army,     %5d", -int(upkeep));
        else if (c == game.merc_home_fleet) addf(list, "The Venice Home Fleet,    %5d", -int(upkeep));
        else addf(list, "Mercenary - %12.12s, %5d", c->name, -int(upkeep));
        screens.budget.total += upkeep;
        screens.budget.spent += upkeep;
    }
    // A Road Builder is judged by his road money, so the companies' upkeep is replaced here. It
    // stays in the total.
    if (screens.budget.office == office_road_builder) screens.budget.spent = f.road_money;
    int heavy = 0, light = 0;
    for (const GroupRecord* g = game.group_list; g; g = g->next)
        if (g->owner == p) screens.budget.guards += group_guard_pay(g, &heavy, &light);
    if (heavy > 0) addf(list, "Hvy Caravan Grds (%3d),   %5d", heavy, -heavy * heavy_guard_pay);
    if (light > 0) addf(list, "Lgt Caravan Grds (%3d),   %5d", light, -light * light_guard_pay);
    screens.budget.total += screens.budget.guards;

    add(list, dashes);
    addf(list, "Sub Total:              %7ld", long(-screens.budget.total));
    add(list, dashes);
    addf(list, "Previous Wealth:         %6ld", long(f.money));
    add(list, dashes);
    addf(list, "Next Turn:               %6ld", long(f.money) - long(screens.budget.total));
    if (had_lines) gui_send(list, msg_paint, 0, 0);
}

std::int32_t budget_proc(DIALOG* d, int message, GuiArg a, GuiArg) {
    switch (message) {
        case msg_paint:
            return 1;
        case msg_paint_background:
            pcx_draw("SCRN\\ENDTURN.PCX", d->x, d->y, d->x + d->width - 1, d->y + d->height - 1, 0, 0, 0, 0);
            return 1;
        case msg_command:
            switch (a) {
                case budget_cancel:
                    dialog_end(d, 0);
                    return 1;
                case budget_ok:
                case budget_pbem_end:
                    // The button's id becomes the dialog's result, which lets the caller tell the
                    // two ways of ending the turn apart.
                    return pay_and_end(d, int(a));
                case budget_remove:
                    return remove_line(d);
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

void budget_owe_notice(void* window) { msgbox_show(window, msgbox_ok, owe_text); }

int budget_screen_run() {
    int answer = 0;
    // An answer from the hook returns before any dialog exists, so the Pope's takings are not
    // cleared on this path.
    if (answered_by_hook(answer_screen, "budget_screen_run", budget_ok, &answer)) return answer;
    DIALOG d(nullptr, 1, 32, 56, 576, 320, 0, 112, 204);
    LISTBOX list(&d, budget_list, 48, 120, 20034, 20012, 0, 145, 0, nullptr);
    BUTTON ok(&d, budget_ok, 80, 344, 20004, 20001, 0, 145, 0, "~O.K.");
    BUTTON pbem(&d, budget_pbem_end, 176, 344, 20008, 20001, 0, 145, 0, "~PBEM End");
    BUTTON remove(&d, budget_remove, 336, 344, 20006, 20001, 0, 145, 0, "~Remove");
    BUTTON cancel(&d, budget_cancel, 464, 344, 20006, 20001, 0, 145, 0, "~Cancel");
    budget_list_fill(&list);
    // The casts give the controls one common type, which a braced list in a range loop needs.
    for (NORMAL* c : {static_cast<NORMAL*>(&list), static_cast<NORMAL*>(&ok), static_cast<NORMAL*>(&pbem),
                      static_cast<NORMAL*>(&remove), static_cast<NORMAL*>(&cancel)})
        dialog_add(&d, c);
    int result = dialog_run(&d, budget_proc);
    // The takings have been credited by now, so they are cleared to keep them from being paid
    // again next turn. After a Cancel they must stay, because nothing was paid.
    if (result != 0 && game.church.pope == game.current_player) game.church.takings = 0;
    return result;
}

}  // namespace pirovane
