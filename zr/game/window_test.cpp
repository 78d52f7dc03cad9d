// zr in a window on a private display, played as a person plays it: taps
// and clicks of 5 ms, a rest in the menu, a game to a place in the Hall of
// Fame (every place in its table is free), and the window closed on the
// name. What it shows is left as PNGs
// where ZR_WINDOW_SHOTS names a directory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pc/crt/crt.h"
#include "pc/host/host.h"
#include "pc/host/sdl_host.h"
#include "pc/input/press_hold.h"
#include "pc/machine.h"
#include "pc/test_drive.h"
#include "pc/test_window.h"
#include "pc/video/screen.h"
#include "zr/game/level.h"
#include "zr/game/menu.h"
#include "zr/game/program.h"
#include "zr/game/scores.h"
#include "zr/lib/mouse.h"

namespace zr {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What the child saw, handed back to the parent on its output.
struct Seen {
    std::string failure;        // the step that did not come, if any
    double idle_cpu = -1;       // processor used in the menu, per second: the machine's thread
    double idle_process = -1;   // and the whole process's (with a display library's drawing)
    double close_to_end = -1;   // seconds from the close to the program's end
    std::int32_t score = -1;    // the game's score
};

#if defined(__SANITIZE_ADDRESS__)
constexpr double sanitizer_slowdown = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double sanitizer_slowdown = 3;
#else
constexpr double sanitizer_slowdown = 1;
#endif
#else
constexpr double sanitizer_slowdown = 1;
#endif

void shoot(const char* name) {
    const char* dir = std::getenv("ZR_WINDOW_SHOTS");
    pc::ScreenImage shot;
    if (dir && *dir && pc::sdl_window_snapshot(shot)) pc::write_png(shot, (fs::path(dir) / name).string());
}

// Steps through the game from the host's side, one look each time the
// window is looked at: each step waits for what the game shows, then acts.
struct Player {
    struct Step {
        const char* name;
        double within_s;                // how long the game may take to get there
        std::function<bool()> ready;    // the game has got there
        std::function<void()> act;
    };
    std::vector<Step> steps;
    std::size_t at = 0;
    Clock::time_point step_began = Clock::now(), last_act = Clock::now();
    struct Release {
        Clock::time_point due;
        std::function<void()> up;
    };
    std::vector<Release> releases;
    Seen& seen;
    bool closed = false;

    explicit Player(Seen& s) : seen(s) {}

    static double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

    // A press let go 5 ms later (at the next look after that).
    void tap(std::uint8_t scancode) {
        pc::sdl_window_push_key(scancode, false, true);
        releases.push_back({Clock::now() + std::chrono::milliseconds(5),
                            [scancode] { pc::sdl_window_push_key(scancode, false, false); }});
    }
    void click() {
        pc::sdl_window_push_button(1, true);
        releases.push_back({Clock::now() + std::chrono::milliseconds(5), [] { pc::sdl_window_push_button(1, false); }});
    }
    // Nothing of an earlier press still on its way to the program.
    bool idle() const { return releases.empty() && !pc::host_presses_held(); }
    bool again_after(double seconds) {
        if (since(last_act) < seconds) return false;
        last_act = Clock::now();
        return true;
    }

    void look() {
        for (std::size_t i = 0; i < releases.size();) {
            if (Clock::now() >= releases[i].due) {
                releases[i].up();
                releases.erase(releases.begin() + long(i));
            } else {
                ++i;
            }
        }
        if (at >= steps.size()) return;
        Step& s = steps[at];
        if (s.ready()) {
            if (s.act) s.act();
            ++at;
            step_began = Clock::now();
            return;
        }
        if (since(step_began) > s.within_s && !closed) {
            seen.failure = std::string("no ") + s.name + " within " + std::to_string(int(s.within_s)) + " s";
            shoot("failure.png");
            at = steps.size();
            close();
        }
    }
    Clock::time_point closed_at;
    void close() {
        closed = true;
        closed_at = Clock::now();
        pc::sdl_window_close();
    }
};

// A table whose five places are all free to take (score 0).
void write_empty_table(const fs::path& file) {
    ScoreTable t = builtin_score_table();
    for (ScoreEntry& e : t.entries) {
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, "NOBODY", 6);
        e.score = 0;
    }
    score_checksums(t);
    t.check = score_checksums(t);
    std::vector<std::uint8_t> bytes(score_table_size);
    pc::record_write(score_table_codec(), t, bytes.data());
    pc::test::put(file, bytes);
}

TEST(ZrWindowChild, AGameInAWindow) {
    if (!pc::test::window_child()) GTEST_SKIP() << "runs inside ZrWindow.AGameInAWindow";
    pc::test::TempDirectory dir{"zr-window"};
    fs::copy(ZR_DATA_SET, dir.path, fs::copy_options::recursive);
    write_empty_table(dir.path / "ZR_SCORE.LST");

    pc::Profile p;
    p.host = pc::HostKind::sdl;
    p.realtime = true;
    p.drives['C'] = dir.path.string();
    pc::Machine& m = pc::boot(p);
    pc::start_host(m);
    pc::ScreenImage shot;
    ASSERT_TRUE(pc::sdl_window_snapshot(shot)) << "no window";
    // Window pixels per pixel of zr's 320-wide screen.
    const double scale = pc::window_layout(shot.width, shot.height, 320, 200).w / 320.0;

    Seen seen;
    Player player(seen);
    const Clock::time_point started = Clock::now();
    int typed = 0;
    double cpu_at = 0, process_at = 0;
    // Z and R by the game's own layout (its Z is where Q is on others).
    constexpr std::uint8_t esc = 0x01, space = 0x39, enter = 0x1C, z = 0x11, r = 0x13;
    const int zone_x = 156, zone_y = 82;  // the middle of PLAY
    auto in_menu = [] { return !menu.line.empty() && menu.choice == menu_choice::none; };
    player.steps = {
        {"title", 60, [&] { return Player::since(started) > 2; }, nullptr},
        // Space on the title goes on to the menu (its tune may end it first).
        {"menu", 60,
         [&] {
             if (in_menu()) return true;
             if (player.again_after(1.5)) player.tap(space);
             return false;
         },
         [&] { shoot("menu.png"); }},
        // Space starts a restart code, Return ends it (as no code).
        {"restart code entry after a 5 ms tap of Space", 10,
         [&] {
             if (menu.code_entry) return true;
             if (player.again_after(3) && player.idle()) player.tap(space);
             return false;
         },
         [&] { player.last_act = Clock::now(); }},
        {"moment to tap Return", 10, [&] { return Player::since(player.last_act) > 0.5 && player.idle(); },
         [&] { player.tap(enter); }},
        {"refused code after a 5 ms tap of Return", 10,
         [&] { return !menu.code_entry && menu.line.rfind("Wrong code", 0) == 0; },
         [&] {
             cpu_at = pc::test::thread_cpu_seconds();
             process_at = pc::test::process_cpu_seconds();
             player.last_act = Clock::now();
         }},
        // Ten seconds of the menu left alone.
        {"rest in the menu", 30, [&] { return Player::since(player.last_act) >= 10; },
         [&] {
             double t = Player::since(player.last_act);
             seen.idle_cpu = (pc::test::thread_cpu_seconds() - cpu_at) / t;
             seen.idle_process = (pc::test::process_cpu_seconds() - process_at) / t;
             if (!in_menu()) seen.failure = "the menu went away while left alone";
             player.click();  // the window takes the mouse
         }},
        {"mouse taken", 10, [] { return pc::sdl_window_captured(); }, nullptr},
        // The pointer onto PLAY, then a 5 ms click.
        {"pointer on PLAY", 20,
         [&] {
             int dx = zone_x - mouse.x[7], dy = zone_y - mouse.y[7];
             if (std::abs(dx) <= 4 && std::abs(dy) <= 4) return true;
             if (player.again_after(0.3)) pc::sdl_window_push_motion(int(dx * scale), int(dy * scale));
             return false;
         },
         [&] { player.click(); }},
        {"game after a 5 ms click on PLAY", 20, [] { return menu.choice == menu_choice::play; }, nullptr},
        // A click releases the ball.
        {"racket", 30, [&] { return Player::since(player.step_began) > 3; }, [&] { player.click(); }},
        // Esc loses a racket at a time, until the game ends with a place
        // in the table.
        {"name entry", 120,
         [&] {
             if (new_entry >= 0) return true;
             if (player.again_after(2)) player.tap(esc);
             return false;
         },
         [&] { player.last_act = Clock::now(); }},
        {"name typed", 10,
         [&] {
             double t = Player::since(player.last_act);
             if (typed == 0 && t > 1.0) player.tap(z), ++typed;
             if (typed == 1 && t > 1.5) player.tap(r), ++typed;
             return typed == 2 && t > 2.5;
         },
         [&] {
             shoot("name.png");
             seen.score = level_state.player.score;
             player.close();
         }},
    };

    auto pump = m.host_pump;
    m.host_pump = [&] {
        pump();
        player.look();
    };
    int status = -1;
    try {
        char name[] = "C:\\ZR.EXE";
        char* argv[] = {name, nullptr};
        status = zr_main(1, argv);
        pc::crt::run_exit_list();
    } catch (const pc::ProgramExit& e) {
        status = e.code;
    }
    if (player.closed) seen.close_to_end = Player::since(player.closed_at);
    pc::shutdown();

    EXPECT_EQ(seen.failure, "");
    EXPECT_EQ(status, 0);
    std::printf("idle menu: %.1f %% of a core (%.1f %% with the display's drawing); closed to ended: %.2f s; score %d\n",
                seen.idle_cpu * 100, seen.idle_process * 100, seen.close_to_end, seen.score);
    // A generous bound: resting, the menu takes a few per cent of the
    // machine's thread (what the display library draws with is its own, and
    // on a display without a graphics card, as here, it draws on the
    // processor). Code built with the sanitizers runs some three times
    // slower.
    EXPECT_GE(seen.idle_cpu, 0.0);
    EXPECT_LT(seen.idle_cpu, 0.10 * sanitizer_slowdown);
    // The program left by its own way out, which wrote the table.
    std::vector<std::uint8_t> bytes = pc::test::get_bytes(dir.path / "ZR_SCORE.LST");
    ScoreTable t;
    ASSERT_TRUE(accept_score_bytes(bytes.data(), bytes.size(), t));
    EXPECT_STREQ(reinterpret_cast<const char*>(t.entries[0].name), "ZR");
    EXPECT_EQ(std::int64_t(t.entries[0].score), std::int64_t(seen.score));
    EXPECT_GE(seen.score, 0);
}

// The game is played for real on a private X server: this test starts the
// test binary again there, where the child above opens the window.
TEST(ZrWindow, AGameInAWindow) {
    std::string output;
    int status = 0;
    if (!pc::test::run_window_child("ZrWindowChild.*", "", output, status, false, nullptr, 270))
        GTEST_SKIP() << "Xvfb is not installed";
    std::printf("%s", output.c_str());
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
}  // namespace zr
