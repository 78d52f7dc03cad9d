// The breakout game's data set: each file's bytes before scrambling, with
// every image at the offset the game's manifest gives it.
#pragma once
#include <cstdint>
#include <vector>

namespace zrdata {

std::vector<std::uint8_t> palette_file();  // zr_all.pal
std::vector<std::uint8_t> brick_file();    // zr_brick.bob
std::vector<std::uint8_t> fill_file();     // zr_fill.bob
std::vector<std::uint8_t> font_file();     // zr_font.bob
std::vector<std::uint8_t> digit_file();    // zr_digit.bob
std::vector<std::uint8_t> rack_file();     // zr_rack.bob
std::vector<std::uint8_t> spell_file();    // zr_spell.bob
std::vector<std::uint8_t> enemy_file();    // zr_nmy.bob
std::vector<std::uint8_t> level_file();    // zr_lds.tab
std::vector<std::uint8_t> level_tune();    // zr_lvl.dig
std::vector<std::uint8_t> effect_sounds(); // zr_main.dig
std::vector<std::uint8_t> score_picture(); // zr_score.gif
std::vector<std::uint8_t> score_tune();    // zr_score.dig
std::vector<std::uint8_t> title_picture(); // zr_tit.gif
std::vector<std::uint8_t> title_tune();    // zr_tit.dig
std::vector<std::uint8_t> menu_picture();  // zr_menu.gif
std::vector<std::uint8_t> menu_file();     // zr_menu.bob
std::vector<std::uint8_t> menu_tune();     // zr_menu.dig
std::vector<std::uint8_t> info_tune();     // zr_infos.dig
std::vector<std::uint8_t> exit_picture_1(); // zr_pub1.gif
std::vector<std::uint8_t> exit_picture_2(); // zr_pub2.gif
std::vector<std::uint8_t> exit_picture_3(); // zr_pub3.gif
std::vector<std::uint8_t> exit_tune();     // zr_pub.dig
std::vector<std::uint8_t> order_picture(); // zr_order.gif
std::vector<std::uint8_t> monster_picture(); // zr_monst.gif
std::vector<std::uint8_t> monster_file();  // zr_monst.bob
// Plain files: the batch file that prints the order form, and the form.
std::vector<std::uint8_t> order_batch();   // printord.bat
std::vector<std::uint8_t> order_form();    // zr_order.txt

}  // namespace zrdata
