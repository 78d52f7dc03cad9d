// The game's frame: the entry and command line, the building of the street
// and the hall, the loop over frames with its mouse and keys, the world's
// update and the render order, the walking figure, and the shut-down.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dovrake/cav.h"
#include "dovrake/dovrake.h"
#include "dovrake/entities.h"
#include "dovrake/gun.h"
#include "dovrake/hud.h"
#include "dovrake/overlay.h"
#include "dovrake/rgb_palette.h"
#include "dovrake/sound/sample_bank.h"
#include "dovrake/street.h"
#include "kits/kit3d/device.h"
#include "kits/kit3d/error.h"
#include "kits/kit3d/light.h"
#include "kits/kit3d/modelling.h"
#include "kits/kit3d/raster.h"
#include "pc/program.h"

namespace dovrake {

namespace {

using kit3d::fixed_one;
using kit3d::Vector;

constexpr int key_esc = 0x1B;

// The walking figure's own state: it goes round centre at distance radius. The clump and both
// matrices are owned here and released by chappy_free, and a null pointer means that part was not
// made.
struct Figure {
    kit3d::Clump* clump = nullptr;
    kit3d::Matrix* rotation = nullptr;
    kit3d::Matrix* turned = nullptr;
    Vector centre{5 * fixed_one, 7864, 5 * fixed_one};
    Fixed radius = 39321;
    Fixed scale = 52428;
};
Figure figure;

// Text too long for the buffer is cut. error_report prints it later, after the shut-down, which
// leaves this field alone.
void fail_text(const char* text) { std::snprintf(street.failing_file, sizeof street.failing_file, "%s", text); }

// Mode 0 asks whether the file exists, not whether it can be read.
bool file_there(const char* name) { return pc::crt::access(name, 0) == 0; }

// Shows a frame with no scene in it, just the camera's cleared background and backdrop. The title
// and the panel are put on the screen this way.
void show_once() {
    kit3d::camera_begin_update(street.camera);
    kit3d::camera_clear(street.camera);
    kit3d::camera_end_update(street.camera);
    kit3d::camera_show_image(street.camera);
}

Vector v3(double x, double y, double z) {
    return {kit3d::fixed_from_double(x), kit3d::fixed_from_double(y), kit3d::fixed_from_double(z)};
}

// The quads count vertices from 1, while v is indexed from 0: {1, 3, 4, 2} names v[0], v[2], v[3]
// and v[1]. A failure to begin gives null, which the caller treats as a failed set-up.
kit3d::Clump* billboard_area(const Vector* v, int n, const int (*quads)[4], int q) {
    if (!kit3d::modelling_begin()) return nullptr;
    for (int i = 0; i < n; ++i) kit3d::modelling_vertex(v[i].x, v[i].y, v[i].z);
    for (int i = 0; i < q; ++i) kit3d::modelling_quad(quads[i][0], quads[i][1], quads[i][2], quads[i][3]);
    return kit3d::modelling_end();
}

int load_palette() {
    RgbPalette* p = rgb_palette_create();
    if (!p || !rgb_palette_read(".\\vornhale.pal", p)) {
        rgb_palette_destroy(p);
        // A file that is there but does not read as a palette is named as
        // such: "Cannot access" would send the player looking for a file
        // that is in its place.
        fail_text(p && file_there(".\\vornhale.pal") ? ".\\vornhale.pal is not a palette file"
                                                     : "Cannot access .\\vornhale.pal");
        return 0;
    }
    long base = kit3d::device_info(kit3d::info_palette_base);
    // File entry i goes to device colour base + 1 + i, and the loop ends at colour 255. With a
    // base of 8, entries 0 to 246 would be used and the last nine dropped.
    for (int i = 0; i < 256 && base + 1 + i <= 255; ++i) {
        long args[4] = {base + 1 + i, p->entries[i].red, p->entries[i].green, p->entries[i].blue};
        kit3d::device_control(kit3d::control_set_palette, args);
    }
    rgb_palette_destroy(p);
    return 1;
}

// Marks the part of the view a clump covers, so that the next clear includes it. The rectangle
// gains 32 pixels on the left and right and 64 below. A null clump, or one without a screen
// extent, marks nothing.
void mark_extent(kit3d::Clump* c) {
    kit3d::Rect r;
    if (c && kit3d::clump_screen_extent(c, street.camera, &r))
        kit3d::camera_mark_tiles(street.camera, r.x - 32, r.y, r.w + 64, r.h + 64);
}

// Moves the door's two groups of vertices, the first nine and the rest, in opposite directions
// along z. The positions are kept in street.door_vertices and written back whole, so a step of
// 1310 followed by one of -1310 lands exactly where it began.
void door_step(Fixed dz) {
    for (int i = 0; i < door_vertex_count; ++i) street.door_vertices[i].z += i < 9 ? -dz : dz;
    kit3d::clump_set_vertices(street.city, 1, door_vertex_count, street.door_vertices);
    kit3d::clump_refresh(street.city);
}

}  // namespace

void note_failing_file(const char* asked) {
    const int code = kit3d::last_error();
    const char* kit_file = kit3d::last_error_file();
    // A model may fail because of another file it refers to. The kit's name is taken when there is
    // one and the error is of a kind that concerns a file; otherwise the file asked for is named.
    bool kit_names_it = *kit_file && (code == kit3d::error_read || code == kit3d::error_access ||
                                      code == kit3d::error_script);
    fail_text(kit_names_it ? kit_file : asked);
}

void device_open_failure_report(int reason) {
    pc::crt::printf("Unable to access the 3D kit!!\n");
    switch (reason) {
        case 1:
            pc::crt::printf("The installed VESA card is unable to switch to the resolution");
            pc::crt::printf(" requested.\n");
            pc::crt::printf("Either install a different video adapter or use a ");
            pc::crt::printf("supported video mode.");
            break;
        case 2:
            pc::crt::printf("A VESA bios is unavailable on this machine.\n");
            pc::crt::printf("Either use a VESA compatible Video Adapter or install a ");
            pc::crt::printf("VESA bios emulation TSR.\n");
            break;
        case 3:
            pc::crt::printf("The VESA bios on this machine is not of high enough version ");
            pc::crt::printf("to function\ncorrectly with the 3D kit. Use a version 1.0 or");
            pc::crt::printf(" higher VESA bios or TSR.\n");
            break;
        case 4:
            pc::crt::printf("No Microsoft compatible mouse driver present.\n");
            pc::crt::printf("Install a microsoft compatible mouse driver and try again.\n");
            break;
        default: pc::crt::printf("Unknown Error !!!!!!!!!!!!!!!\n"); break;
    }
}

void error_report(int last_error) {
    const char* f = street.failing_file;
    switch (last_error) {
        case kit3d::error_script: pc::crt::printf("Error reading script (%s)\n", f); break;
        case kit3d::error_read: pc::crt::printf("Error reading (%s)\n", f); break;
        case kit3d::error_access: pc::crt::printf("Unable to access (%s)\n", f); break;
        case kit3d::error_device: pc::crt::printf("Invalid device specified (%s)\n", f); break;
        case kit3d::error_internal: pc::crt::printf("Internal Error\nContact 3D Kit Support\n\n"); break;
        default: pc::crt::printf("An error occured (%s)\n\n", f); break;
    }
}

void screen_text_draw(int x, int y, const char* text) {
    for (; *text; ++text, x += 8) {
        // The cast keeps characters above 127 from turning into negative codes; each character
        // advances x by 8.
        long args[4] = {x, y, static_cast<unsigned char>(*text), 1};
        kit3d::device_control(kit3d::control_draw_char, args);
    }
}

// Every step stores its result in figure at once, so after a failure half-way chappy_free, reached
// through street_shutdown, can release what was made.
int chappy_load(int first_frame) {
    figure = Figure{};
    if (!(figure.clump = model_load("chappy.msx"))) return 0;
    kit3d::scene_add_clump(street.hall_scene, figure.clump);
    if (!cav_load(figure.clump, ".\\chappy.cav", first_frame)) {
        fail_text("Unable to access .\\chappy.cav");
        return 0;
    }
    figure.rotation = kit3d::matrix_create();
    figure.turned = kit3d::matrix_create();
    if (!figure.rotation || !figure.turned) return 0;
    kit3d::matrix_rotate(figure.rotation, {0, fixed_one, 0}, 3 * fixed_one, kit3d::combine_replace);
    return 1;
}

void chappy_free() {
    if (figure.clump) {
        // The animation is released while its clump still exists, since cav_free is given the
        // clump.
        cav_free(figure.clump);
        kit3d::clump_destroy(figure.clump);
    }
    for (kit3d::Matrix* m : {figure.rotation, figure.turned})
        if (m) kit3d::matrix_destroy(m);
    // Clearing the record makes a second call do nothing.
    figure = Figure{};
}

// Steps the animation, then turns and places the figure. The same matrix gives both its heading
// and its place on the circle, so the two cannot drift apart.
void chappy_update() {
    if (!figure.clump || !figure.turned) return;
    kit3d::clump_for_all_clumps(figure.clump, cav_step_clump);
    kit3d::matrix_combine(figure.turned, figure.rotation, kit3d::combine_post);
    // One small rotation is added every frame; without this the rounding errors would build up and
    // distort the matrix.
    kit3d::matrix_orthonormalise(figure.turned);
    kit3d::Matrix joint;
    // The scale goes into a copy. Scaling the running matrix would shrink the figure further each
    // frame.
    kit3d::matrix_copy(&joint, figure.turned);
    kit3d::matrix_scale(&joint, figure.scale, figure.scale, figure.scale, kit3d::combine_post);
    kit3d::clump_joint_transform(figure.clump, &joint, kit3d::combine_replace);
    // Uses the unscaled matrix, so the circle keeps its full radius whatever the figure's scale.
    Vector p = kit3d::matrix_transform_vector(figure.turned, {-figure.radius, 0, 0});
    p = kit3d::vector_add(p, figure.centre);
    kit3d::Matrix at;
    kit3d::matrix_translate(&at, p.x, p.y, p.z, kit3d::combine_replace);
    kit3d::clump_transform(figure.clump, &at, kit3d::combine_replace);
}

// Builds everything the frame loop needs and returns 0 at the first failure. It mostly does not
// clean up by itself: the caller runs street_shutdown, which releases the pieces whose pointers
// are set.
int street_setup() {
    const bool low = street.low_resolution;
    const int depth = street.high_colour ? 16 : 8;
    const kit3d::DeviceOptionValue options[4] = {
        {kit3d::option_palette_reserve, 8}, {kit3d::option_depth, depth}, {kit3d::option_width, low ? 320 : 640},
        {kit3d::option_height, low ? 200 : 480}};
    int reason = 0;
    if (!kit3d::device_open(kit3d::device_name, &reason, options)) {
        device_open_failure_report(reason);
        return 0;
    }
    if (depth == 8) kit3d::render_options_set(2, 2, 1);
    for (const char* path : {"SCRIPTS", "TEXTURES", "."}) kit3d::shape_path_add(path, 2);

    street.camera = low ? kit3d::camera_create(320, 200) : kit3d::camera_create(400, 300);
    if (!street.camera) return 0;
    // On the 640 by 480 screen the 320 by 200 title is centred: (640 - 320) / 2 = 160 and (480 -
    // 200) / 2 = 140.
    if (low)
        kit3d::camera_set_viewport(street.camera, 0, 0, 320, 200);
    else
        kit3d::camera_set_viewport(street.camera, 160, 140, 320, 200);

    kit3d::Raster* title = kit3d::raster_read("title.bmp", 0);
    if (!title) return note_failing_file("title.bmp"), 0;
    kit3d::camera_set_backdrop(street.camera, title);
    kit3d::camera_set_backdrop_offset(street.camera, 0, 0);
    kit3d::camera_set_backdrop_viewport(street.camera, 0, 0, 320, 200);
    show_once();
    // Detached before the raster is destroyed, or the camera would keep pointing at it.
    kit3d::camera_set_backdrop(street.camera, nullptr);
    kit3d::raster_destroy(title);
    kit3d::camera_set_background_colour(street.camera, 0, 0, 0);

    if (!(street.backdrop = kit3d::raster_read("backdrop", 0x20))) return note_failing_file("backdrop"), 0;
    kit3d::camera_set_backdrop(street.camera, street.backdrop);
    kit3d::camera_set_backdrop_offset(street.camera, 0, 0);
    if (!low && !(street.panel = kit3d::raster_read("panel", 0x20))) return note_failing_file("panel"), 0;

    camera_reset();
    kit3d::camera_set_view_window(street.camera, fixed_one, 49152);
    // The pick point is the middle of the view, half of 320 by 200 or of 400 by 300, so it has to
    // change together with the viewport.
    if (low) {
        kit3d::camera_set_viewport(street.camera, 0, 0, 320, 200);
        kit3d::camera_set_backdrop_viewport(street.camera, 0, 0, 320, 200);
        street.pick_x = 160, street.pick_y = 100;
    } else {
        kit3d::camera_set_viewport(street.camera, 190, 40, 400, 300);
        kit3d::camera_set_backdrop_viewport(street.camera, 0, 0, 400, 300);
        street.pick_x = 200, street.pick_y = 150;
    }
    overlay_init();
    kit3d::Rect view = kit3d::camera_viewport(street.camera);
    overlay_clip_set(0, 0, view.w, view.h);

    street.street_scene = kit3d::scene_create();
    street.hall_scene = kit3d::scene_create();
    street.rat_scene = kit3d::scene_create();
    if (!street.street_scene || !street.hall_scene || !street.rat_scene) {
        kit3d::camera_destroy(street.camera);
        // Cleared so that street_shutdown does not destroy the camera a second time.
        street.camera = nullptr;
        return 0;
    }
    street.light = kit3d::light_create(1, fixed_one / 2, {-fixed_one, -fixed_one / 2, fixed_one});
    if (!street.light) return 0;
    kit3d::scene_add_light(street.street_scene, street.light);
    kit3d::scene_add_light(street.hall_scene, street.light);
    kit3d::scene_add_light(kit3d::default_scene(), kit3d::light_duplicate(street.light));

    if (!(street.city = model_load("city.msx"))) return 0;
    kit3d::scene_add_clump(street.street_scene, street.city);
    // Either polygon may come back null; street_update tests for that before changing its light.
    street.flicker[0] = kit3d::clump_polygon_by_tag(street.city, 1);
    street.flicker[1] = kit3d::clump_polygon_by_tag(street.city, 2);
    // The kit numbers vertices from 1 and the array from 0. The door is the city's first
    // door_vertex_count vertices, which door_step later writes back from this copy.
    for (int i = 0; i < door_vertex_count; ++i) kit3d::clump_vertex(street.city, i + 1, &street.door_vertices[i]);
    // The hall is not put into a scene, unlike the pool: street_render draws it by itself and can
    // choose its place in the order.
    if (!(street.hall = model_load("hall.msx"))) return 0;
    if (!(street.pool = model_load("pool.msx"))) return 0;
    kit3d::scene_add_clump(street.hall_scene, street.pool);

    if (!entity_list_create()) return 0;
    if (!gun_load() || !chappy_load(0) || !rats_load() || !debris_load() || !hud_load()) return 0;
    sample_bank_init();  // without a card the game runs silent

    struct Prop {
        double x, y, z;
        const char* model;
    };
    static const Prop props[] = {{1.5, 0.1, 1.0, "bin.msx"},
                                 {1.3, 0.1, 1.5, "bin.msx"},
                                 {0.4, 0, 0.5, "binboxes.msx"},
                                 {-0.2, 0, 0.35, "rubbish.msx"},
                                 {1.5, 0.1, 2.0, "rubbish.msx"}};
    for (const Prop& p : props)
        if (!prop_add(kit3d::fixed_from_double(p.x), kit3d::fixed_from_double(p.y), kit3d::fixed_from_double(p.z),
                      p.model))
            return 0;
    static const double lamp_z[5] = {4.2, 5.5, 7.6, 9.0, 11.0};
    for (int i = 0; i < 5; ++i) {
        // Lamps alternate sides: the first, third and fifth stand at x = -1.35, the others at
        // 1.35, each light a little nearer the middle at 1.275.
        double side = i % 2 ? 1 : -1;
        Fixed z = kit3d::fixed_from_double(lamp_z[i]);
        if (!prop_add(kit3d::fixed_from_double(side * 1.35), 6553, z, "lamppost.msx")) return 0;
        if (!prop_add(kit3d::fixed_from_double(side * 1.275), 104857, z, "lamplite.msx")) return 0;
    }

    // These two shapes are not added to a scene. street_render uses their outlines on the screen
    // to mark the tiles where sky may show. The seventh sky vertex and the fifth of the wall
    // belong to no quad.
    const Vector sky[7] = {v3(-2, 3.1, -0.5), v3(2, 3.1, -0.5), v3(-2, 3.1, 4.5), v3(2, 3.1, 4.5),
                           v3(-2, 3.1, 9.0),  v3(2, 3.1, 9.0),  v3(0, 4.0, 4.0)};
    const int sky_quads[2][4] = {{1, 3, 4, 2}, {3, 5, 6, 4}};
    const Vector wall[5] = {v3(-2, 0, 9.0), v3(2, 0, 9.0), v3(-2, 4.0, 9.0), v3(2, 4.0, 9.0), v3(0, 1.0, 10.0)};
    const int wall_quads[1][4] = {{1, 3, 4, 2}};
    if (!(street.sky_area = billboard_area(sky, 7, sky_quads, 2))) return 0;
    if (!(street.end_wall = billboard_area(wall, 5, wall_quads, 1))) return 0;

    // With 16-bit colour the palette file is not opened, so it may be absent there.
    if (depth == 8 && !load_palette()) return 0;

    const double points[18][3] = {{1.7, 1.8, 7.0},  {1.0, 1.0, 8.0},  {0, 0.7, 5.0},    {-1.8, 0.5, 3.0},
                                  {-1.5, 0.3, 1.0}, {-0.5, 0.5, 0.5}, {0, 0.4, 1.0},    {1.0, 0.5, 1.5},
                                  {1.0, 0.5, 4.5},  {1.0, 0.5, 7.5},  {0, 0.5, 8.5},    {-1.0, 0.3, 8.5},
                                  {-1.0, 0.2, 7.5}, {-1.0, 0.2, 4.5}, {-1.0, 0.4, 1.5}, {0, 0.6, 1.5},
                                  {1.2, 0.4, 1.5},  {1.7, 1.5, 5.0}};
    Vector cps[18];
    for (int i = 0; i < 18; ++i) cps[i] = v3(points[i][0], points[i][1], points[i][2]);
    if (!(street.spline = kit3d::spline_create(18, 2, cps))) return 0;
    return 1;
}

// Runs after a complete set-up and after one that stopped half-way, hence the test before each
// release. The device closes last, as the releases before it still use the kit.
void street_shutdown() {
    // The entities first: a rat's pick proxy lives in the rat scene and goes
    // with the rat.
    if (entity_list.capacity) entity_list_destroy();
    if (street.spline) kit3d::spline_destroy(street.spline);
    if (street.street_scene) kit3d::scene_destroy(street.street_scene);
    if (street.rat_scene) kit3d::scene_destroy(street.rat_scene);
    if (street.panel) kit3d::raster_destroy(street.panel);
    gun_free();
    chappy_free();
    rats_free();
    debris_free();
    hud_free();
    sample_bank_shutdown();
    if (street.backdrop) kit3d::raster_destroy(street.backdrop);
    if (street.camera) kit3d::camera_destroy(street.camera);
    kit3d::device_close();
    street.spline = nullptr;
    street.street_scene = street.rat_scene = nullptr;
    street.panel = street.backdrop = nullptr;
    street.camera = nullptr;
}

void street_render() {
    kit3d::Camera* cam = street.camera;
    const bool outside = street.zone == zone_street;
    // Inside the door or the hall the backdrop gets an empty viewport, so no sky is drawn there.
    kit3d::camera_set_backdrop_viewport(cam, 0, 0, outside ? 400 : 0, outside ? 300 : 0);

    const Vector v = kit3d::camera_look_at(cam);
    if (street.backdrop) {
        const int w = street.backdrop->width, h = street.backdrop->height;
        const double vy = kit3d::fixed_to_double(v.y);
        // A level view gives h - 225, and looking up lowers the offset: with h = 480 it is 255
        // when level and 255 - 120 = 135 at vy = 0.5.
        int y = int(vy * (-h / 2)) + h - (street.low_resolution ? 150 : 225);
        // The heading sets the horizontal offset. For a width of 640, looking along +z gives 640,
        // along +x 320 and along -x 960, so a full turn covers the picture's width twice.
        int x = int(w * (M_PI - std::atan2(kit3d::fixed_to_double(v.x), kit3d::fixed_to_double(v.z))) / M_PI);
        kit3d::camera_set_backdrop_offset(cam, x, y);
    }

    kit3d::camera_clear_tiles(cam, 0, 0, 512, 512);
    if (outside) {
        // The end wall stands at z = 9. From beyond it the outlines no longer tell where sky
        // shows, so the whole view is marked instead.
        if (kit3d::camera_position(cam).z < 9 * fixed_one) {
            mark_extent(street.sky_area);
            mark_extent(street.end_wall);
        } else {
            kit3d::camera_mark_tiles(cam, 0, 0, 512, 512);
        }
    }

    if (street.zone != zone_hall) {
        hud_spin();
        debris_spin();
        entity_list_update();
        // Rats are tried first. Only when none is hit is the street picked; otherwise the street
        // record is emptied, so that no hit from an earlier frame remains beside the rat's. Both
        // picks come before gun_fire, so that a shot finds this frame's results.
        kit3d::scene_pick(street.rat_scene, street.pick_x, street.pick_y, cam, &street.rat_pick);
        if (street.rat_pick.kind != kit3d::pick_clump)
            kit3d::scene_pick(street.street_scene, street.pick_x, street.pick_y, cam, &street.street_pick);
        else
            street.street_pick = kit3d::PickRecord{};
        gun_fire();
    }

    kit3d::camera_begin_update(cam);
    kit3d::camera_clear(cam);
    // The order follows the camera through the door. From the street the hall is drawn first, and
    // only while the door is not fully shut; in the doorway the street comes first and the hall
    // after it; in the hall the street is left out.
    switch (street.zone) {
        case zone_street:
            if (street.door_counter != 0) {
                kit3d::scene_render(street.hall_scene);
                kit3d::clump_render(street.hall);
            }
            kit3d::scene_render(street.street_scene);
            entity_list_render();
            break;
        case zone_door:
            kit3d::scene_render(street.street_scene);
            entity_list_render();
            kit3d::scene_render(street.hall_scene);
            kit3d::clump_render(street.hall);
            break;
        default:
            kit3d::clump_render(street.hall);
            kit3d::scene_render(street.hall_scene);
            break;
    }
    // These come after the scenes but before the update ends, so they belong to the same shown
    // image.
    gun_update();
    hud_render();
    kit3d::camera_end_update(cam);
    kit3d::camera_show_image(cam);
}

void street_update() {
    // True for 16 of 256 values, about one frame in sixteen. Both boards then step their texture,
    // and both polygons switch together: an even count before the step darkens them, an odd one
    // lights them.
    if ((kit3d::random_number() & 0xFF) < 16) {
        kit3d::texture_next_frame(street.bbleft);
        kit3d::texture_next_frame(street.bbrite);
        const int before = street.flicker_counter++;
        for (kit3d::Polygon* p : street.flicker)
            if (p) kit3d::polygon_set_light(p, before & 1 ? fixed_one : 0);
    }
    rat_spawner_update();
    if (street.fly_through) {
        kit3d::Matrix f;
        // Row 3 of the frame is the position, row 2 the view direction and row 1 the up direction.
        // The parameter grows by a fixed amount per frame, so the flight's speed follows the frame
        // rate.
        kit3d::spline_frame(street.spline, street.spline_param, {0, fixed_one, 0}, &f);
        kit3d::camera_set_position(street.camera, kit3d::matrix_row(&f, 3));
        kit3d::camera_set_look_at(street.camera, kit3d::matrix_row(&f, 2));
        kit3d::camera_set_look_up(street.camera, kit3d::matrix_row(&f, 1));
        street.spline_param += 131;
    }
    chappy_update();
    // The counter is the number of steps the door stands open, from 0 to door_open. Each frame
    // moves one step, so a door that turns round half-way closes by just as many steps as it had
    // opened.
    if (street.door_near && street.door_counter < door_open) {
        door_step(1310);
        ++street.door_counter;
    } else if (!street.door_near && street.door_counter > 0) {
        door_step(-1310);
        --street.door_counter;
    }
    if (street.mouse_mode == mouse_none && street.walk_speed != 0) {
        camera_walk(street.walk_speed);
        // The walk runs on after the mouse is let go and loses about a tenth per frame, as 58982 /
        // 65536 is 0.9. A speed of 1000 goes to about 900, then 810, and is cut to 0 in the
        // eleventh frame, when it drops below 327.
        street.walk_speed = kit3d::fix16_mul(street.walk_speed, 58982);
        if (street.walk_speed > -327 && street.walk_speed < 327) street.walk_speed = 0;
    }
    street_render();
}

// Paints the panel over the whole screen with the ordinary camera, in four tiles of 400 by 300.
// Each tile's backdrop offset equals its screen position, so the pieces join into one picture. The
// view's own area is painted over as well, which is why street_render follows at the end.
void backdrop_draw() {
    kit3d::Camera* cam = street.camera;
    const kit3d::Rect view = kit3d::camera_viewport(cam);
    kit3d::Raster* back = kit3d::camera_backdrop(cam);
    int bx = 0, by = 0;
    kit3d::camera_backdrop_offset(cam, &bx, &by);
    kit3d::camera_set_backdrop(cam, street.panel);
    kit3d::camera_set_backdrop_viewport(cam, 0, 0, 400, 300);
    for (int y : {0, 300})
        for (int x : {0, 400}) {
            kit3d::camera_set_viewport(cam, x, y, 400, 300);
            kit3d::camera_set_backdrop_offset(cam, x, y);
            kit3d::camera_invalidate(cam);
            show_once();
        }
    // The backdrop's viewport is not put back here, because street_render sets it at the start of
    // every frame.
    kit3d::camera_set_viewport(cam, view.x, view.y, view.w, view.h);
    kit3d::camera_set_backdrop(cam, back);
    kit3d::camera_set_backdrop_offset(cam, bx, by);
    kit3d::camera_invalidate(cam);
    street_render();
}

int dovrake_main(int argc, char** argv) {
    // Every run starts from fresh state, as a program loaded anew does.
    street = StreetState{};
    entity_list = EntityList{};
    rats = RatAssets{};
    debris = DebrisAssets{};
    gun = GunState{};
    hud = HudState{};
    figure = Figure{};
    street.shadows = 1;
    kit3d::random_seed(std::uint32_t(pc::crt::time(nullptr)));
    // Comes after the reset, which would wipe the options, and before set-up, which reads the
    // resolution and colour depth.
    cmdline_parse(argc, argv);
    if (!street_setup()) {
        // Read before the shut-down, whose own kit calls could replace the error.
        int code = kit3d::last_error();
        // What set-up made goes back with the kit, so nothing is left over.
        street_shutdown();
        error_report(code);
        return -1;
    }
    // Five of the sounds share voice 2, so starting one cuts off another still playing there. A
    // larger period plays lower: at the bank's rate of 22000, period 50 steps about 3.3 samples
    // per output byte and 400 about 0.41.
    static const struct {
        const char* file;
        int volume, period, voice;
    } samples[] = {{"gun.sb", 31, 150, 0},   {"ricochet.sb", 47, 200, 1}, {"squish.sb", 63, 400, 2},
                   {"squeak.sb", 63, 200, 2}, {"ratty.sb", 63, 50, 2},    {"boink.sb", 63, 300, 3},
                   {"ratty2.sb", 63, 50, 2},  {"clang.sb", 63, 400, 2}};
    // The results are ignored: a missing file or a silent machine costs sounds, not the game.
    for (const auto& s : samples) sample_bank_load(s.file, s.volume, s.period, s.voice);
    street.bbleft = kit3d::texture_find("bbleft");
    street.bbrite = kit3d::texture_find("bbrite");
    if (!street.bbleft || !street.bbrite) {
        // The boards' flicker steps them every few frames: a missing one is
        // named, as a missing model is, rather than stepped as nothing.
        fail_text(street.bbleft ? "bbrite" : "bbleft");
        int code = kit3d::last_error();
        street_shutdown();
        error_report(code);
        return -1;
    }
    if (!street.low_resolution) backdrop_draw();

    long pointer[3] = {0, 0, 0};
    // The pointer's x, y and buttons are read once before the loop, so the first frame compares
    // against the real state and sees no false movement or click.
    kit3d::device_control(kit3d::control_pointer, pointer);
    int key = key_read();
    // Escape is tested at the top, so the frame that reads it is still carried out in full. An
    // Escape already waiting before the loop ends the game without a frame.
    for (bool first = true; key != key_esc; first = false) {
        ++street.frame_counter;
        long now[3] = {0, 0, 0};
        kit3d::device_control(kit3d::control_pointer, now);
        key = key_read();
        frame_zone_seen(first);
        frame_keys(key);
        const int shift = shift_state_read();
        // Gets the old and the new buttons, so that a press or release can be told from a button
        // held down.
        mouse_buttons(int(pointer[2]), int(now[2]), int(now[0]), int(now[1]), shift);
        if (now[0] != pointer[0] || now[1] != pointer[1]) mouse_motion(int(now[0]), int(now[1]));
        street_update();
        // Done last, since both mouse calls above need the previous frame's values.
        std::memcpy(pointer, now, sizeof pointer);
    }
    street_shutdown();
    return 0;
}

}  // namespace dovrake
