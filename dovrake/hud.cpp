/*
 * Draws the score and the rat face in front of the camera, using models, sprites and matrices that
 * hud_load prepares and hud_free releases. hud_spin advances one shared rotation, and hud_render
 * applies it to the small rats, placing them from the camera's own axes so that they stay put on
 * the screen. The score and the number alive are read from rats, and the gun's height decides
 * whether the HUD shows at all. The trophy models kept in rats are loaded and freed here too.
 */
#include "dovrake/hud.h"

#include "dovrake/entities.h"
#include "dovrake/gun.h"
#include "dovrake/street.h"
#include "kits/kit3d/camera.h"

namespace dovrake {

HudState hud;

namespace {

using kit3d::fixed_one;
using kit3d::Vector;

Vector along(Vector v, kit3d::Fixed s) { return kit3d::vector_scale(v, s); }

}  // namespace

void hud_columns(int score, int counts[3]) {
    // Takes the lowest digit first. A score of 7 gives 2 units and 1 five; what is left after
    // three digits is dropped.
    for (int c = 0; c < 3; ++c) {
        counts[c] = score % 5;
        score /= 5;
    }
}

int hud_face(int alive) {
    // Out of 14, the most that are ever alive together.
    int i = (face_count - 1) * alive / 14;
    // Rounding down keeps the best face for a full 14, as 13 already gives 39 / 14 = 2. The clamp
    // keeps other counts inside the array.
    return i < 0 ? 0 : i > face_count - 1 ? face_count - 1 : i;
}

int hud_load() {
    if (!(hud.rat = model_load("ratsimpl.msx"))) return 0;
    if (!(rats.trophy = model_load("trophy.msx"))) return 0;
    if (!(rats.trophy_shadow = model_load("trophys.msx"))) return 0;
    static const char* const faces[face_count] = {"ratface4.bmp", "ratface3.bmp", "ratface2.bmp", "ratface1.bmp"};
    for (int i = 0; i < face_count; ++i) {
        if (!(hud.faces[i] = overlay_load(faces[i], 0x20))) return 0;
        overlay_make_transparent(hud.faces[i], 0, 0);
    }
    static const char* const labels[3] = {"t1.ras", "t5.ras", "t25.ras"};
    for (int i = 0; i < 3; ++i) {
        if (!(hud.labels[i] = overlay_load(labels[i], 0))) return 0;
        overlay_make_transparent(hud.labels[i], 2, 2);
    }
    // Offsets from the eye in 16.16 fixed point: 2.5 ahead, 1.4 up and 2 to the right. Columns
    // stand 0.5 apart and rows 0.2.
    hud.ahead = 5 * fixed_one / 2;
    hud.up = 91750;
    hud.right = 2 * fixed_one;
    hud.column_step = fixed_one / 2;
    hud.row_step = 13107;
    hud.spin = kit3d::matrix_create();
    hud.spin_step = kit3d::matrix_create();
    hud.neighbour = kit3d::matrix_create();
    if (!hud.spin || !hud.spin_step || !hud.neighbour) return 0;
    // Six degrees a step about a nearly vertical axis, so 60 calls of hud_spin make a full turn.
    kit3d::matrix_rotate(hud.spin_step, {655, fixed_one, 6553}, 6 * fixed_one, kit3d::combine_replace);
    kit3d::matrix_rotate(hud.neighbour, {6553, -fixed_one / 2, 2 * fixed_one}, 100 * fixed_one,
                         kit3d::combine_replace);
    rats.score = 0;
    return 1;
}

void hud_free() {
    if (hud.rat) kit3d::clump_destroy(hud.rat);
    for (kit3d::Clump* c : {rats.trophy, rats.trophy_shadow})
        if (c) kit3d::clump_destroy(c);
    rats.trophy = rats.trophy_shadow = nullptr;
    for (kit3d::Matrix* m : {hud.spin, hud.spin_step, hud.neighbour})
        if (m) kit3d::matrix_destroy(m);
    for (OverlaySprite*& s : hud.faces) overlay_free(s), s = nullptr;
    for (OverlaySprite*& s : hud.labels) overlay_free(s), s = nullptr;
    hud = HudState{};
}

void hud_spin() {
    if (!hud.spin) return;
    kit3d::matrix_combine(hud.spin, hud.spin_step, kit3d::combine_post);
    // Rounding in fixed point would slowly skew and scale the rats if the product were never
    // squared up again.
    kit3d::matrix_orthonormalise(hud.spin);
}

void hud_render() {
    if (gun.cycle >= gun_lowered || !hud.spin) return;
    kit3d::Camera* cam = street.camera;
    const Vector p = kit3d::camera_position(cam), f = kit3d::camera_look_at(cam), u = kit3d::camera_look_up(cam),
                 r = kit3d::camera_right(cam);
    Vector o = kit3d::vector_add(p, along(f, hud.ahead));
    o = kit3d::vector_add(o, along(u, hud.up));
    o = kit3d::vector_add(o, along(r, hud.right));
    kit3d::Matrix frame;
    // The rows are the camera's right, up and forward axes and the first rat's place, so the
    // columns follow each turn of the view.
    kit3d::matrix_from_rows(&frame, r, u, f, o);
    int counts[3];
    hud_columns(rats.score, counts);
    for (int c = 0; c < 3; ++c) {
        kit3d::Matrix working;
        // Each column starts again from the shared spin at the current column's top.
        kit3d::matrix_multiply(&working, hud.spin, &frame);
        for (int n = 0; n < counts[c]; ++n) {
            kit3d::clump_transform(hud.rat, &working, kit3d::combine_replace);
            kit3d::clump_render(hud.rat);
            Vector down = along(u, -hud.row_step);
            kit3d::matrix_translate(&working, down.x, down.y, down.z, kit3d::combine_post);
            // Applied before the rest, this turns the next rat by a further 100 degrees on the
            // spot, so neighbours do not spin in step. The move down above is applied afterwards,
            // along the camera's up axis.
            kit3d::matrix_combine(&working, hud.neighbour, kit3d::combine_pre);
        }
        Vector left = along(r, -hud.column_step);
        // Columns run from right to left, units first, which is why the label positions below fall
        // from 0.9 to 0.7.
        kit3d::matrix_translate(&frame, left.x, left.y, left.z, kit3d::combine_post);
    }
    overlay_draw_at(cam, hud.faces[hud_face(rats.alive)], 5242, 5242);
    static const kit3d::Fixed label_x[3] = {58982, 52428, 45875};
    for (int i = 0; i < 3; ++i) overlay_draw_at(cam, hud.labels[i], label_x[i], 3407);
}

}  // namespace dovrake
