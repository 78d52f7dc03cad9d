// The command line, the keys and the mouse: what each button does in each
// mode, and how the pointer's motion walks, turns, tilts and raises the eye.
#include <algorithm>
#include <cstring>

#include "dovrake/street.h"
#include "kits/kit3d/device.h"
#include "kits/kit3d/matrix.h"
#include "pc/program.h"

namespace dovrake {

namespace {

using kit3d::fixed_one;

// Turns the view about the world's vertical by the given degrees.
void turn(int degrees) {
    kit3d::Matrix m;
    kit3d::matrix_rotate(&m, {0, fixed_one, 0}, kit3d::fixed_from_int(degrees), kit3d::combine_replace);
    kit3d::camera_transform(street.camera, &m, kit3d::combine_post);
}

// Sets the point from which the next mouse_motion measures its movement.
void pointer_remember(int x, int y) {
    street.last_x = x;
    street.last_y = y;
}

void right_down(bool left_released, int x, int y, int shift_flags) {
    // When the left button went up in the same pass, its mode ends here, before the shift keys may
    // choose a new one. Without a shift key the mode is left alone, so walking and firing can go
    // on together.
    if (left_released) street.mouse_mode = mouse_none;
    street.trigger_held = 1;
    if (shift_flags & shift_ctrl)
        street.mouse_mode = mouse_eye;
    else if (shift_flags & shift_left)
        street.mouse_mode = mouse_turn_tilt;
    pointer_remember(x, y);
}

}  // namespace

int cmdline_parse(int argc, char** argv) {
    // Both defaults are written first, so the result does not depend on earlier values. Switches
    // must match exactly, in lower case, and others are ignored.
    street.low_resolution = 1;
    street.high_colour = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-hires") == 0) street.low_resolution = 0;
        if (std::strcmp(argv[i], "-hicol") == 0) street.high_colour = 1;
    }
    return 1;
}

void mouse_left_press(int x, int y, int shift_flags) {
    // Resetting the camera ends the fly-through, so the new mode starts from the normal eye
    // position.
    if (street.fly_through) camera_reset();
    if (shift_flags & shift_ctrl) {
        street.mouse_mode = mouse_eye;
    } else if (shift_flags & shift_left) {
        street.mouse_mode = mouse_turn_tilt;
    } else {
        street.mouse_mode = mouse_walk;
        // A speed left from an earlier walk must not carry over before the pointer moves.
        street.walk_speed = 0;
    }
    pointer_remember(x, y);
}

void mouse_right_press(int x, int y, int shift_flags) { right_down(false, x, y, shift_flags); }

void mouse_left_release() { street.mouse_mode = mouse_none; }

void mouse_right_release() {
    street.trigger_held = 0;
    street.mouse_mode = mouse_none;
}

void mouse_buttons(int previous, int current, int x, int y, int shift_flags) {
    const bool l0 = previous & kit3d::pointer_left, l1 = current & kit3d::pointer_left;
    const bool r0 = previous & kit3d::pointer_right, r1 = current & kit3d::pointer_right;
    // The right button's change comes first, so a left press in the same
    // pass starts its mode after the right button's.
    if (!r0 && r1) right_down(l0 && !l1, x, y, shift_flags);
    if (r0 && !r1) mouse_right_release();
    if (!l0 && l1) mouse_left_press(x, y, shift_flags);
    // If the right button changed too, its handler has already ended the left's mode. Clearing it
    // again would lose a mode just chosen: left up with right and Shift down must end in turn and
    // tilt.
    if (l0 && !l1 && r0 == r1) mouse_left_release();
}

void mouse_motion(int x, int y) {
    // Positive means left and up, as screen y grows downwards.
    const int dx = street.last_x - x, dy = street.last_y - y;
    switch (street.mouse_mode) {
        case mouse_walk:
            turn(dx);
            street.walk_speed = kit3d::fixed_from_double(dy / 100.0);
            camera_walk(street.walk_speed);
            break;
        case mouse_turn_tilt: {
            turn(dx);
            // Moving down 100 pixels adds 100 degrees, held at 80. Staying short of 90 leaves the
            // view a level part, which the next lines need.
            street.tilt = std::clamp(street.tilt - kit3d::fixed_from_int(dy), -80 * fixed_one, 80 * fixed_one);
            // The view is levelled before the whole tilt is applied, because street.tilt is a
            // total and not a change. Setting the up vector last keeps roll out.
            kit3d::Vector level = kit3d::camera_look_at(street.camera);
            level.y = 0;
            kit3d::camera_set_look_at(street.camera, level);
            kit3d::camera_tilt(street.camera, street.tilt);
            kit3d::camera_set_look_up(street.camera, {0, fixed_one, 0});
            break;
        }
        case mouse_eye: camera_raise(kit3d::fixed_from_double(dy / 50.0)); break;
        default: break;
    }
    pointer_remember(x, y);
}

void frame_zone_seen(bool first_pass) {
    // Acts on a change of zone alone, so a gun hidden with G stays hidden while the eye remains in
    // the street.
    if (first_pass || street.zone != street.zone_seen) street.gun_shown = street.zone == zone_street;
    street.zone_seen = street.zone;
}

void frame_keys(int key) {
    if ((key == 'g' || key == 'G') && street.zone == zone_street) street.gun_shown = !street.gun_shown;
    if (key == 'f' || key == 'F') {
        if (street.fly_through) {
            camera_reset();
        } else {
            kit3d::camera_set_backdrop_viewport(street.camera, 0, 0, 400, 300);
            street.fly_through = 1;
            street.zone = zone_street;
            // The flight starts at the beginning of its path each time.
            street.spline_param = 0;
        }
    }
}

// DOS function 06h with DL at FFh polls the keyboard and sets the zero flag when no key waits. An
// extended key sends 0 first, so a second call fetches its code; 0x80 is returned if that byte is
// not there.
int key_read() {
    pc::Regs r;
    r.a.h(0x06);
    r.d.l(0xFF);
    pc::int86(0x21, r);
    if (r.zf) return 0;
    if (r.a.l() != 0) return r.a.l();
    pc::Regs again;
    again.a.h(0x06);
    again.d.l(0xFF);
    pc::int86(0x21, again);
    return again.zf ? 0x80 : again.a.l();
}

// BIOS interrupt 16h, function 02h, returns the shift flags in AL without taking a key from the
// buffer.
int shift_state_read() {
    pc::Regs r;
    r.a.h(0x02);
    pc::int86(0x16, r);
    return r.a.l();
}

}  // namespace dovrake
