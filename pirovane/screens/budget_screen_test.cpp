// The budget: its lines from the player's estate, church, senate, offices,
// companies and guards; paying, the under-spending penalty, Remove, and
// guards that are not paid.
#include "pirovane/screens/budget_screen.h"

#include <string>
#include <vector>

#include "pirovane/gui/button.h"
#include "pirovane/gui/listbox.h"
#include "pirovane/world/church.h"
#include "pirovane/world/politics.h"
#include "pirovane/testing/screen_fixture.h"
#include "pirovane/world/threat.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/screens/screen_state.h"

namespace pirovane {
namespace {

// Player 0 begins each test with 1000 in money, 50 popularity, a start option worth 150 a turn and
// no office, senator or company. The tests add what they need, then read the text of a real list
// box and send commands straight to budget_proc, without running the dialog.
struct BudgetTest : testing::ScreenFixture {
    DIALOG* dialog = nullptr;
    LISTBOX* list = nullptr;
    std::vector<MercCompany*> companies;

    void SetUp() override {
        ScreenFixture::SetUp();
        letters({"..........", "~~~~~~~~~~"});
        game.current_player = 0;
        FamilyRecord& f = game.families[0];
        f.start_option = 1;
        f.money = 1000;
        f.popularity = 50;
        game.politics = PoliticsBlock{};
        // Zeroed records would name player 0 as holder of every office and seat, so nobody has to
        // be written in.
        for (auto& o : game.politics.offices) o = politics_nobody;
        for (auto& s : game.politics.seats) s.holder = politics_nobody;
        game.church = ChurchBlock{};
        game.church.pope = church_vacant;
        game.church.crusade_counter = church_no_crusade;
        // A house of 24 cancels the factor 24 in the indulgence sum, leaving simply cardinals
        // times price.
        game.church.house_size = 24;
        threat_map_init();
        // Message boxes take their replies from msgbox_answers and leave their texts in
        // msgbox_shown.
        boxes_answered_by_tests = true;
        dialog = new DIALOG(nullptr, 1, 32, 56, 576, 320, 0, 112, 204);
        list = new LISTBOX(dialog, budget_list, 48, 120, 20034, 20012, 0, 145, 0, nullptr);
        dialog_add(dialog, list);
    }
    void TearDown() override {
        // The list goes before the dialog it was built on.
        delete list;
        delete dialog;
        // The game's pointers are dropped before the companies are deleted, so none is left
        // pointing at freed memory.
        game.merc_list = game.merc_home_army = game.merc_home_fleet = nullptr;
        for (MercCompany* c : companies) delete c;
        ScreenFixture::TearDown();
    }

    // A group of the player's at (x, y): one unit of the type a string
    // says (its holds: 'H' heavy guards, 'L' light guards, 'w' wool).
    GroupRecord* group(int x, int y, int type, const std::string& holds = "", int owner = 0) {
        UnitRecord* u = unit_init(unit_alloc(), type, owner);
        // Holds store the good plus one, so these are 19, 20 and 13. Any letter other than H or L
        // becomes wool, and letters after the eighth are ignored.
        for (std::size_t h = 0; h < holds.size() && h < 8; ++h)
            u->holds[h] = std::uint8_t(holds[h] == 'H' ? 19 : holds[h] == 'L' ? 20 : 13);
        return group_create(group_alloc(), u, x, y);
    }
    MercCompany* company(const char* name, GroupRecord* g) {
        auto* c = new MercCompany{};
        std::snprintf(c->name, sizeof c->name, "%s", name);
        c->home_x = 9;
        c->home_y = 0;
        c->group = g;
        // A company may have no group. It then has no units and stands for one nobody has hired.
        c->unit_count = std::uint8_t(g ? g->unit_count : 0);
        // This vector owns the company; TearDown deletes it from here and not from the game's
        // list.
        companies.push_back(c);
        // Appended at the end, so the ledger lists companies in the order a test creates them. The
        // test with two similar names depends on that.
        MercCompany** tail = &game.merc_list;
        while (*tail) tail = &(*tail)->next;
        *tail = c;
        return c;
    }
    // Fills the list afresh on every call, which also recomputes screens.budget from the current
    // state.
    std::vector<std::string> lines() {
        budget_list_fill(list);
        std::vector<std::string> out;
        for (int i = 0; i < list->count; ++i) out.push_back(list->item(i));
        return out;
    }
    // The lines above the first row of dashes.
    std::vector<std::string> items() {
        std::vector<std::string> out;
        for (const std::string& l : lines()) {
            if (l[0] == '-') break;
            out.push_back(l);
        }
        return out;
    }
    std::string line_with(const char* start) {
        // Searching backwards from position 0 can only match at the very start of the line, so
        // this is a prefix test.
        for (const std::string& l : lines())
            if (l.rfind(start, 0) == 0) return l;
        return "";
    }
    int command(int id) {
        // Cleared first so that a result left by an earlier command cannot pass for this one's.
        // The list is not refilled here: after changing the game's state a test must fill it
        // before paying.
        dialog->result = 0;
        budget_proc(dialog, msg_command, id, 0);
        return dialog->result;  // the code given to dialog_end plus 1; 0 while it runs
    }
};

TEST_F(BudgetTest, LinesOfEachIncomeAndExpense) {
    FamilyRecord& f = game.families[0];
    // The plainest player: the estate only, a net gain.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "Per turn Estate Income      150", "-------------------------------",
                           "Sub Total:                  150", "-------------------------------",
                           "Previous Wealth:           1000", "-------------------------------",
                           "Next Turn:                 1150"}));
    // The gain of 150 is a total of -150, since expenses count as positive.
    EXPECT_EQ(screens.budget.total, -150);

    struct Case {
        // Each case has a function that changes the state, and the lines expected above the first
        // dashes. The lambdas capture nothing, so they fit a plain function pointer.
        const char* what;
        void (*set)(FamilyRecord& f);
        std::vector<std::string> items;
    } cases[] = {
        {"easy start", [](FamilyRecord& f) { f.start_option = 0; }, {"Per turn Estate Income      200"}},
        {"challenge", [](FamilyRecord& f) { f.start_option = 2; }, {"Per turn Estate Income      100"}},
        {"indulgences",
         [](FamilyRecord& f) {
             f.cardinals = 5;
             game.church.price = 100;
         },
         {"Per turn Estate Income      150", "Cardinal Indulgences        500"}},
        {"indulgences in a crusade",
         [](FamilyRecord& f) {
             f.cardinals = 5;
             game.church.price = 100;
             // Matches neither of the two values that mean no crusade, so a quarter is taken off:
             // 500 * 3 / 4 = 375.
             game.church.crusade_counter = -3;
         },
         {"Per turn Estate Income      150", "Cardinal Indulgences        375"}},
        {"the Pope's takings",
         [](FamilyRecord&) {
             game.church.pope = 0;
             game.church.takings = 400;
         },
         {"Per turn Estate Income      150", "Sale of Cardinalships       400"}},
        {"senators, unpaid ones left out",
         [](FamilyRecord&) {
             // Seat index 2 is printed as seat 3. Index 6 is the player's but has no pay, and
             // index 9 belongs to player 1, so neither gets a line.
             game.politics.seats[2] = SenateSeat{0, 50, 40, 0, 0};
             game.politics.seats[6] = SenateSeat{0, 50, 0, 0, 0};
             game.politics.seats[9] = SenateSeat{1, 50, 90, 0, 0};
         },
         {"Per turn Estate Income      150", "Senatorial pay ( 3),        -40"}},
        {"offices, a zero budget too",
         [](FamilyRecord& f) {
             game.politics.offices[office_general] = 0;
             // Level 3 becomes 3000. The road budget stays at level 0 and its line must still
             // appear, with the 120 already spent.
             game.politics.budgets[0] = 3;
             game.politics.offices[office_road_builder] = 0;
             f.road_money = 120;
         },
         {"Per turn Estate Income      150", "General of the Army Pay,   3000", "Road Pay, (Spent    120)      0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything a case may have set is put back before the next one, since all of them work
        // on the same game state.
        f.start_option = 1;
        f.cardinals = 0;
        f.road_money = 0;
        game.church.price = 0;
        game.church.crusade_counter = church_no_crusade;
        game.church.pope = church_vacant;
        game.church.takings = 0;
        for (auto& o : game.politics.offices) o = politics_nobody;
        game.politics.budgets[0] = 0;
        for (auto& s : game.politics.seats) s = SenateSeat{politics_nobody, 50, 0, 0, 0};
        c.set(f);
        EXPECT_EQ(items(), c.items);
    }
}

TEST_F(BudgetTest, CompaniesAndGuardsAreCharged) {
    GroupRecord* army = group(1, 0, 7);
    GroupRecord* hired = group(2, 0, 8);
    // Player 0's guards come to two heavy and two light over two groups, 2 * 15 + 2 * 10 = 50. The
    // wool costs nothing.
    group(3, 0, 0, "HHLw");
    group(4, 0, 0, "L");
    group(5, 0, 0, "HHHH", 1);  // another player's
    MercCompany* home = company("Home Army", army);
    game.merc_home_army = home;
    company("Condottieri", hired);
    // With no group behind it, this company must leave no line and add no upkeep.
    company("Unhired", nullptr);
    std::vector<std::string> got = items();
    int army_upkeep = merc_upkeep(home), hired_upkeep = merc_upkeep(companies[1]);
    char army_line[48], hired_line[48];
    std::snprintf(army_line, sizeof army_line, "The Venice Home Army,     %5d", -army_upkeep);
    // The name is right-aligned in twelve columns, so the eleven letters here get one extra blank
    // in front.
    std::snprintf(hired_line, sizeof hired_line, "Mercenary -  Condottieri, %5d", -hired_upkeep);
    EXPECT_EQ(got, (std::vector<std::string>{"Per turn Estate Income      150", army_line, hired_line,
                                             "Hvy Caravan Grds (  2),     -30", "Lgt Caravan Grds (  2),     -20"}));
    // Guard pay is not part of what was spent; only the upkeep of the companies counts.
    EXPECT_EQ(screens.budget.spent, army_upkeep + hired_upkeep);
    // The 50 is the guards' pay and the 150 the estate income.
    EXPECT_EQ(screens.budget.total, army_upkeep + hired_upkeep + 50 - 150);
}

TEST_F(BudgetTest, PayingChargesOnceAndUnderSpendingCostsPopularity) {
    FamilyRecord& f = game.families[0];
    // A General with 3000 to spend who spent 1000 on a company.
    game.politics.offices[office_general] = 0;
    // Budgets are indexed by office - 1, so the General's is entry 0 and the Road Builder's entry
    // 2.
    game.politics.budgets[0] = 3;
    GroupRecord* g = group(2, 0, 7);
    for (int type : {7, 7, 7, 7, 8}) group_unit_add(g, unit_init(unit_alloc(), type, 0));
    company("Condottieri", g);  // five knights and a siege train: 1000
    budget_list_fill(list);
    ASSERT_EQ(screens.budget.spent, 1000);
    // Comes to -2150, a net gain, so paying will raise the money by 2150.
    ASSERT_EQ(screens.budget.total, 1000 - 3000 - 150);
    // Cancelling the question charges nothing and goes back.
    msgbox_answers = {0};
    // command() gives the dialog's code plus one, so 1 means the dialog closed with 0, the same as
    // Cancel.
    EXPECT_EQ(command(budget_ok), 0 + 1);
    EXPECT_EQ(f.money, 1000);
    EXPECT_EQ(f.popularity, 50);
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{"You may lose popularity for under spending your budget."});
    // Confirming: at most (3000 - 2000) / 200 = 5 points, money charged once.
    msgbox_shown.clear();
    // Two answers are needed: one for the question and one for the notice that follows it.
    msgbox_answers = {1, 1};
    EXPECT_EQ(command(budget_pbem_end), budget_pbem_end + 1);
    EXPECT_EQ(f.money, 1000 + 2150);
    // The exact loss is left open. Anything from 1 to 5 points passes, and the notice must name
    // the same number.
    EXPECT_LT(f.popularity, 50);
    EXPECT_GE(f.popularity, 45);
    ASSERT_EQ(msgbox_shown.size(), 2u);
    EXPECT_EQ(msgbox_shown[1], std::to_string(50 - f.popularity) +
                                   " Popularity lost\nfor not spending the\nmilitary budget!");
    // A Road Builder who spent enough pays without a question.
    msgbox_shown.clear();
    game.politics.offices[office_general] = politics_nobody;
    game.politics.offices[office_road_builder] = 0;
    game.politics.budgets[2] = 1;
    // Half of the 1000 budget is 500, so 600 is enough: 1000 - 2 * 600 is below zero and no
    // question comes up.
    f.road_money = 600;
    // The company is still hired. Its 1000 remains in the total, but the spent figure is now the
    // road money.
    budget_list_fill(list);
    std::int32_t before = f.money;
    EXPECT_EQ(command(budget_ok), budget_ok + 1);
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{});
    EXPECT_EQ(f.money, before - screens.budget.total);
    EXPECT_EQ(command(budget_cancel), 0 + 1);
}

TEST_F(BudgetTest, RemoveCutsASenatorOrReleasesACompany) {
    // Seat index 4 is printed as seat 5. Its line comes second in the list, right after the
    // estate's.
    game.politics.seats[4] = SenateSeat{0, 50, 75, 0, 0};
    GroupRecord* g = group(2, 0, 8);
    // Two names that begin alike: the line's own company goes.
    GroupRecord* other = group(3, 0, 8);
    // Created first, so it stands earlier in the list. A search by the beginning of the name alone
    // would release this company when "Swiss" is meant.
    company("Swiss Pikes", other);
    company("Swiss", g);
    budget_list_fill(list);
    // Nothing selected.
    EXPECT_EQ(command(budget_remove), 0);
    // The list has been filled but no line chosen, so the command only shows the message and the
    // dialog stays open.
    EXPECT_EQ(msgbox_shown.back(), "Must select something\nfrom the list to remove.");
    // The estate line cannot go.
    gui_send(list, msg_set_value, 0, 0);
    command(budget_remove);
    EXPECT_EQ(msgbox_shown.back(), "Can't remove that.");
    // The senator: his pay becomes 0 and his line leaves the list.
    gui_send(list, msg_set_value, 1, 0);
    ASSERT_EQ(std::string(list->item(1)), "Senatorial pay ( 5),        -75");
    command(budget_remove);
    // Only the pay is cut. The line goes because the list leaves out seats without pay.
    EXPECT_EQ(game.politics.seats[4].pay, 0);
    EXPECT_EQ(line_with("Senatorial"), "");
    // The company named by the line, cut at its ", ".
    int at = -1;
    // Looked up by its text, because the senator's line is gone and the lines after it have moved
    // up.
    for (int i = 0; i < list->count; ++i)
        if (std::string(list->item(i)).rfind("Mercenary -        Swiss,", 0) == 0) at = i;
    ASSERT_GE(at, 0);
    gui_send(list, msg_set_value, at, 0);
    command(budget_remove);
    // The released company's group turns neutral while the one with the longer name stays with
    // player 0.
    EXPECT_EQ(g->owner, owner_neutral);
    EXPECT_EQ(other->owner, 0);
    EXPECT_EQ(line_with("Mercenary -        Swiss,"), "");
    EXPECT_NE(line_with("Mercenary -  Swiss Pikes,"), "");
}

TEST_F(BudgetTest, UnpaidGuardsTurnPirateWithTheirCaravansOnly) {
    FamilyRecord& f = game.families[0];
    f.start_option = 2;  // 100 a turn
    f.money = 0;
    // The guards cost 60 + 50 + 15, the income is 100: 25 short.
    GroupRecord* plain = group(1, 0, 0, "ww");
    GroupRecord* first = group(2, 1, 0, "HHHH");      // 60, at sea
    GroupRecord* second = group(3, 0, 0, "HHLL");     // 50
    // The sums need these exact holds: 4 * 15 = 60, 2 * 15 + 2 * 10 = 50 and 15, together 125.
    GroupRecord* third = group(4, 0, 0, "H");         // 15
    (void)first;
    (void)second;
    budget_list_fill(list);
    ASSERT_EQ(screens.budget.total, 125 - 100);
    // Adjusting by 0 leaves the zone as it is and serves to read its present value.
    std::uint8_t sea_before = *threat_zone_adjust(2, 1, 0, 1);
    // The deficit of 25 is covered by the first guarded group alone.
    msgbox_answers = {1, 1};
    // The plain group is passed over because it has no guard pay. The first guarded one brings the
    // 25 owed down to 25 - 60 = -35, which stops the loop before the other two.
    EXPECT_EQ(command(budget_ok), budget_ok + 1);
    EXPECT_EQ(msgbox_shown.back(), "1 Group(s) turned pirate!");
    EXPECT_EQ(f.money, 0);  // nothing charged
    std::vector<GroupRecord*> left;
    for (GroupRecord* g = game.group_list; g; g = g->next) left.push_back(g);
    EXPECT_EQ(left, (std::vector<GroupRecord*>{plain, second, third}));
    // The zone grows by the group's full pay of 60, not by the deficit of 25.
    EXPECT_EQ(*threat_zone_adjust(2, 1, 0, 1), sea_before + 60);

    // Cancel at the question: nothing happens.
    f.money = -200;
    // The remaining guards cost 50 + 15 = 65 against an income of 100, so the total is -35. The
    // player still falls short, because -200 is less than -35.
    budget_list_fill(list);
    msgbox_shown.clear();
    msgbox_answers = {0};
    EXPECT_EQ(command(budget_ok), 0 + 1);
    // The second group still follows the plain one, so refusing removed nobody.
    EXPECT_EQ(game.group_list->next, second);

    // With a senator or a company of Venice's own to cut, the player is
    // told to cut it and stays.
    GroupRecord* army = group(6, 0, 7);
    // The group's line now begins with "The Venice Home", which counts as cuttable, so the pirate
    // question is not reached.
    game.merc_home_army = company("Home Army", army);
    budget_list_fill(list);
    msgbox_shown.clear();
    // 0 means dialog_end was not called: the player is still in the budget.
    EXPECT_EQ(command(budget_ok), 0);
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{
                                "You currently owe more than\nyou have.  You must\ncancel political money or\nrelease "
                                "mercenaries.\nIf Guards are not payed,\nthey will turn to pirating!"});
}

TEST_F(BudgetTest, TheScreenShowsTheLedgerAndEndsByItsButtons) {
    // Seat pay of 60 and one guard of each kind, 15 + 10 = 25, are the expenses that the final sum
    // checks.
    game.politics.seats[1] = SenateSeat{0, 50, 60, 0, 0};
    group(3, 0, 0, "HL");
    screen_clear();
    mouse_show();
    // Look, then O.K. by its hot key.
    script("wait 1200\nsnap budget.png\ndown o\nwait 40\nup o\nwait 300\n");
    EXPECT_EQ(budget_screen_run(), budget_ok);
    // Comes to 1065. The whole screen ran here, so this also shows that one press of O.K. charges
    // only once.
    EXPECT_EQ(game.families[0].money, 1000 - 60 - 25 + 150);
    // The list shows its lines in the text colour on black: some of each
    // in the list's area; the ledger's parchment around it.
    pc::test::run_for(pc::ns_per_s);
}

}  // namespace
}  // namespace pirovane
