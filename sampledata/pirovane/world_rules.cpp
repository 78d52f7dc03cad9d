/*
 * Builds in memory the files that give a new game its rules, and the picture of each relic. Army
 * and war files are short lists of text lines; the relic list is put together from a table whose
 * row number also picks the drawing and the file name. A picture is drawn in full colour with
 * cairo on a 64 by 64 canvas, then turned pixel by pixel into palette numbers. Row, drawing case
 * and file number must therefore stay in step, and nothing is written to disk here.
 */
#include "sampledata/pirovane/world_rules.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "sampledata/pirovane/picture_writer.h"

namespace pvdata {

namespace {

constexpr double tau = 6.283185307179586;

// Ends every line with CR LF, the last one too, and adds no terminating zero. An empty list gives
// an empty file.
Bytes text(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\r\n";
    return Bytes(s.begin(), s.end());
}

// One row of the relic table. The value, name and kind go into the list file as they stand, so a
// change here changes that text directly.
struct Relic {
    int value;
    const char* name;
    char kind;  // 'S' one thing, 'P' several
};

// Row i is drawn by case i of draw_relic and stored as picture i + 1, so reordering rows without
// the cases would give relics each other's pictures. A row left out would be zero-filled, and its
// null name could not be appended to the list.
const Relic relics[relic_count] = {
    {150, "Bell of the Drowned Abbey", 'S'}, {120, "Thorns of the Pilgrim Road", 'P'},
    {200, "Chalice of Saint Orso", 'S'},     {90, "Sandals of the Hermit", 'P'},
    {250, "Crown of Queen Ysolde", 'S'},     {80, "Keys of the Lost Chapter", 'P'},
    {175, "Gospel of Brother Anselm", 'S'},  {110, "Bones of the Boatman Saint", 'P'},
    {300, "Veil of the Seven Sisters", 'S'}, {130, "Ring of the Fisher Bishop", 'S'},
};

// Makes a vertical gradient the current source, pale at y0 and dark at y1, and leaves the path
// alone. The heights are in the coordinates in force at the call, so a rotated caller gets a
// rotated gradient. The context keeps its own reference to the pattern, which is why it can be
// released at once.
void gold(cairo_t* cr, double y0, double y1) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.9, 0.45);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.7, 0.5, 0.1);
    cairo_set_source(cr, g);
    cairo_pattern_destroy(g);
}

// Strokes the current path and uses it up, so callers fill with cairo_fill_preserve first. It also
// leaves its own line width and brown colour set; later strokes must choose theirs again.
void outline(cairo_t* cr) {
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgb(cr, 0.25, 0.15, 0.02);
    cairo_stroke(cr);
}

// Draws over whatever the canvas holds, in coordinates of 0 to 64. Shapes painted later cover
// earlier ones, so the order within a case matters. Any number without a case of its own gets the
// ring.
void draw_relic(cairo_t* cr, int which) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    switch (which) {
        case 0:  // a bronze bell
            cairo_move_to(cr, 14, 50);
            cairo_curve_to(cr, 18, 44, 16, 14, 32, 12);
            cairo_curve_to(cr, 48, 14, 46, 44, 50, 50);
            cairo_close_path(cr);
            gold(cr, 12, 50);
            cairo_fill_preserve(cr);
            outline(cr);
            cairo_arc(cr, 32, 53, 4, 0, tau);
            cairo_set_source_rgb(cr, 0.5, 0.35, 0.1);
            cairo_fill(cr);
            cairo_rectangle(cr, 29, 6, 6, 7);
            gold(cr, 6, 13);
            cairo_fill(cr);
            break;
        case 1:  // a crown of thorns
            cairo_set_source_rgb(cr, 0.45, 0.3, 0.12);
            cairo_set_line_width(cr, 4);
            // The squashed scale applies only while the path is built. Restoring before the stroke
            // keeps the line evenly 4 wide instead of thinning it at the top and bottom.
            cairo_save(cr);
            cairo_translate(cr, 32, 34);
            cairo_scale(cr, 1, 0.55);
            cairo_arc(cr, 0, 0, 22, 0, tau);
            cairo_restore(cr);
            cairo_stroke(cr);
            cairo_set_line_width(cr, 2);
            // The thorns start on the ellipse above: 22 * 0.55 is about 12, hence the 12 for y.
            // Each leans 0.6 radians off its radius and is lifted by 3; for i = 0 it runs from
            // (54, 34) to about (59, 34.4). All 14 gather in one path and are stroked together.
            for (int i = 0; i < 14; ++i) {
                double a = i * tau / 14;
                double x = 32 + 22 * std::cos(a), y = 34 + 12 * std::sin(a);
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + 6 * std::cos(a + 0.6), y + 6 * std::sin(a + 0.6) - 3);
            }
            cairo_set_source_rgb(cr, 0.3, 0.5, 0.15);
            cairo_stroke(cr);
            break;
        case 2:  // a chalice
            cairo_move_to(cr, 14, 10);
            cairo_curve_to(cr, 14, 30, 24, 34, 30, 34);
            cairo_line_to(cr, 29, 46);
            cairo_line_to(cr, 18, 54);
            cairo_line_to(cr, 46, 54);
            cairo_line_to(cr, 35, 46);
            cairo_line_to(cr, 34, 34);
            cairo_curve_to(cr, 40, 34, 50, 30, 50, 10);
            cairo_close_path(cr);
            gold(cr, 10, 54);
            cairo_fill_preserve(cr);
            outline(cr);
            cairo_arc(cr, 32, 22, 4, 0, tau);
            cairo_set_source_rgb(cr, 0.8, 0.1, 0.15);
            cairo_fill(cr);
            break;
        case 3:  // a pair of sandals
            // The soles are centred at x = 21 and 43 with a half width of 22 * 0.45 = 9.9, so they
            // span about 11 to 31 and 33 to 53 and do not touch.
            for (int s = 0; s < 2; ++s) {
                double x = s ? 38 : 16;
                cairo_save(cr);
                cairo_translate(cr, x + 5, 34);
                cairo_scale(cr, 0.45, 1);
                cairo_arc(cr, 0, 0, 22, 0, tau);
                cairo_restore(cr);
                cairo_set_source_rgb(cr, 0.6, 0.42, 0.22);
                cairo_fill_preserve(cr);
                outline(cr);
                cairo_set_source_rgb(cr, 0.35, 0.2, 0.08);
                cairo_set_line_width(cr, 3);
                for (int k = 0; k < 3; ++k) {
                    cairo_move_to(cr, x - 4, 22 + k * 10);
                    cairo_line_to(cr, x + 14, 26 + k * 10);
                }
                cairo_stroke(cr);
            }
            break;
        case 4:  // a jewelled crown
            cairo_move_to(cr, 10, 48);
            cairo_line_to(cr, 8, 18);
            cairo_line_to(cr, 20, 32);
            cairo_line_to(cr, 32, 12);
            cairo_line_to(cr, 44, 32);
            cairo_line_to(cr, 56, 18);
            cairo_line_to(cr, 54, 48);
            cairo_close_path(cr);
            gold(cr, 12, 48);
            cairo_fill_preserve(cr);
            outline(cr);
            for (int k = 0; k < 3; ++k) {
                cairo_arc(cr, 18 + k * 14, 41, 3.5, 0, tau);
                if (k == 1) cairo_set_source_rgb(cr, 0.1, 0.3, 0.9);
                else cairo_set_source_rgb(cr, 0.85, 0.1, 0.15);
                cairo_fill(cr);
            }
            break;
        case 5:  // two keys crossed
            for (int s = 0; s < 2; ++s) {
                cairo_save(cr);
                cairo_translate(cr, 32, 32);
                // Here the rotation stays in force through fill and outline, since turning does
                // not distort the line, and the gradient then runs along the key. The restore at
                // the loop's end stops the second key's turn from adding to the first.
                cairo_rotate(cr, s ? 0.7 : -0.7);
                cairo_arc(cr, 0, -18, 7, 0, tau);
                cairo_rectangle(cr, -2.5, -12, 5, 32);
                cairo_rectangle(cr, 2, 12, 8, 4);
                cairo_rectangle(cr, 2, 18, 6, 3);
                if (s) gold(cr, -25, 25);
                else cairo_set_source_rgb(cr, 0.78, 0.8, 0.85);
                cairo_fill_preserve(cr);
                outline(cr);
                // The hole in the bow is black paint, not a gap: it matches the background and so
                // becomes colour 0 in relic_picture.
                cairo_arc(cr, 0, -18, 3, 0, tau);
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_fill(cr);
                cairo_restore(cr);
            }
            break;
        case 6:  // a bound gospel
            cairo_rectangle(cr, 12, 10, 40, 46);
            cairo_set_source_rgb(cr, 0.5, 0.08, 0.1);
            cairo_fill_preserve(cr);
            outline(cr);
            // Both bars are wound the same way, so their overlap is filled too and they form one
            // cross.
            cairo_rectangle(cr, 29, 16, 6, 34);
            cairo_rectangle(cr, 19, 26, 26, 6);
            gold(cr, 16, 50);
            cairo_fill(cr);
            cairo_rectangle(cr, 52, 12, 4, 42);
            cairo_set_source_rgb(cr, 0.95, 0.92, 0.8);
            cairo_fill(cr);
            break;
        case 7:  // bones in a cross
            for (int s = 0; s < 2; ++s) {
                cairo_save(cr);
                cairo_translate(cr, 32, 32);
                cairo_rotate(cr, s ? 0.8 : -0.8);
                cairo_rectangle(cr, -3.5, -20, 7, 40);
                for (int e : {-1, 1}) {
                    cairo_arc(cr, -4, e * 21, 5, 0, tau);
                    cairo_arc(cr, 4, e * 21, 5, 0, tau);
                }
                cairo_set_source_rgb(cr, 0.93, 0.9, 0.8);
                cairo_fill(cr);
                cairo_restore(cr);
            }
            break;
        case 8:  // a folded veil
            cairo_move_to(cr, 12, 14);
            cairo_curve_to(cr, 24, 8, 40, 20, 52, 12);
            cairo_line_to(cr, 54, 50);
            cairo_curve_to(cr, 42, 58, 24, 46, 10, 54);
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, 0.85, 0.88, 0.98);
            // Edged with its own blue stroke, as outline would make it brown. The folds below
            // reuse the 1.5 line width.
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0.4, 0.45, 0.7);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            cairo_set_source_rgb(cr, 0.55, 0.6, 0.85);
            for (int k = 0; k < 3; ++k) {
                cairo_move_to(cr, 22 + k * 10, 16);
                cairo_curve_to(cr, 18 + k * 10, 30, 26 + k * 10, 38, 20 + k * 10, 50);
            }
            cairo_stroke(cr);
            break;
        default:  // a ring with a stone
            cairo_arc(cr, 32, 38, 16, 0, tau);
            // The inner circle runs backwards, so under cairo's default winding rule it cancels
            // the outer one and the middle stays unfilled, leaving a band 16 - 11 = 5 wide. Drawn
            // forwards, it would give a solid disc.
            cairo_arc_negative(cr, 32, 38, 11, tau, 0);
            gold(cr, 22, 54);
            cairo_fill(cr);
            // The stone comes last to cover the top of the band: the band lies at y 22 to 27
            // there, and the stone reaches down to 28.
            cairo_move_to(cr, 32, 8);
            cairo_line_to(cr, 42, 18);
            cairo_line_to(cr, 32, 28);
            cairo_line_to(cr, 22, 18);
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, 0.2, 0.7, 0.35);
            cairo_fill_preserve(cr);
            outline(cr);
            break;
    }
}

}  // namespace

// Returns 64 * 64 = 4096 palette numbers, row by row from the top.
Bytes relic_picture(int which) {
    const int n = relic_picture_size;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, n, n);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    draw_relic(cr, which);
    cairo_destroy(cr);
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const Bytes pal = pirovane_palette();
    Bytes out(std::size_t(n * n));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stepped by cairo's stride, which may be wider than 4 * n bytes.
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            std::uint32_t v;
            // A pixel is one 32-bit number in the machine's own byte order; copying it whole lets
            // the shifts below find red, green and blue on any machine.
            std::memcpy(&v, data + y * stride + x * 4, 4);
            int r = int((v >> 16) & 255), g = int((v >> 8) & 255), b = int(v & 255);
            // The starting distance is above any that can occur, so the first colour compared is
            // always taken.
            int best = 0, best_d = 1 << 30;
            // Black stays the background; everything else takes the
            // nearest colour of the palette.
            for (int i = r + g + b < 24 ? 0 : 1; i < 256; ++i) {
                // Palette parts are multiplied by 4 to compare with the canvas's 0 to 255. The
                // search reads up to byte 255 * 3 + 2 = 767, so the palette needs all 256 colours.
                int dr = pal[std::size_t(i) * 3] * 4 - r, dg = pal[std::size_t(i) * 3 + 1] * 4 - g,
                    db = pal[std::size_t(i) * 3 + 2] * 4 - b;
                // Squared differences weighted 2, 4 and 3: being off by 10 costs 200 in red, 400
                // in green and 300 in blue. On a tie the lower number wins.
                int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
                if (d < best_d) best = i, best_d = d;
                // A near-black pixel such as (2, 2, 2), sum 6, stops after colour 0. One of (8, 8,
                // 8), sum 24, starts at 1 and can never become background.
                if (r + g + b < 24) break;
            }
            out[std::size_t(y * n + x)] = std::uint8_t(best);
        }
    }
    // Released only now because data points into the surface's memory.
    cairo_surface_destroy(surface);
    return out;
}

// Returns the 13 army and war files, then the ten pictures, then the list that names them. The
// unit types come last in each text file with no count before them, so they run to its end.
std::vector<NamedFile> world_rule_files() {
    std::vector<NamedFile> files = {
        // Name, first turn, home city, unit types (7 Knights, 8 Siege Train,
        // 9 Cavalry, 10 Horse Archers, 11 Marines, 12 Arquebusiers,
        // 13 Archers, 14 Footmen).
        {"HOMEA.STS", text({"Home Army", "0", "Venice", "7", "7", "9", "14", "14", "14", "13", "13", "12"})},
        {"HOMEF.STS", text({"Home Fleet", "0", "Venice", "11", "11", "11", "11", "11", "11"})},
        {"MERCLION.STS", text({"White Lions", "0", "Genoa", "7", "7", "9", "14", "14", "13"})},
        {"MERCCRWN.STS", text({"Iron Crowns", "8", "Buda", "7", "9", "9", "10", "14", "14", "14"})},
        {"MERCWOLF.STS", text({"Sea Wolves", "0", "Ragusa", "11", "11", "11", "11"})},
        {"MERCBOWS.STS", text({"Steppe Bows", "15", "Tana", "10", "10", "10", "10", "9"})},
        {"MERCHAWK.STS", text({"Desert Hawks", "4", "Cairo", "9", "10", "10", "13", "13", "14"})},
        {"MERCBANR.STS", text({"Grey Banners", "25", "Bruges", "7", "8", "12", "12", "14", "14"})},
        // Name, start turn, origin, target, hunt groups, assault Venetian
        // cities, fight for Venice, unit types.
        {"WARGENOA.DAT", text({"Genoese Raid", "30", "Genoa", "Zara", "YES", "YES", "NO", "11", "11", "11", "11", "11",
                               "11"})},
        {"WARMAGYR.DAT", text({"Magyar March", "45", "Buda", "Zara", "YES", "YES", "NO", "7", "7", "9", "9", "14", "14",
                               "14", "13"})},
        {"WARSULTN.DAT", text({"Sultans Host", "80", "Constantinople", "Belgrade", "YES", "NO", "NO", "8", "9", "9",
                               "10", "10", "12", "14", "14", "14"})},
        {"WARLEAGU.DAT", text({"Lion League", "60", "Venice", "Tunis", "NO", "NO", "YES", "7", "7", "8", "12", "14",
                               "14"})},
        {"WARPROT.DAT", text({"PROTESTANTS", "170", "Cologne", "Rome", "YES", "YES", "NO", "7", "12", "12", "12", "13",
                              "13", "14", "14"})},
    };
    std::string list;
    char name[16];
    for (int i = 0; i < relic_count; ++i) {
        std::snprintf(name, sizeof name, "RELIC%02d.BIN", i + 1);
        // The first line reads "150 Bell of the Drowned Abbey | S | RELIC01.BIN". File numbers
        // start at 1 while table rows start at 0.
        list += std::to_string(relics[i].value) + " " + relics[i].name + " | " + relics[i].kind + " | " + name + "\r\n";
        files.push_back({name, relic_picture(i)});
    }
    // Converted directly rather than through text, because each line already has its CR LF.
    files.push_back({"RELICS.TXT", Bytes(list.begin(), list.end())});
    return files;
}

}  // namespace pvdata
