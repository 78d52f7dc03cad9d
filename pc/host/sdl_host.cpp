// The windowed host: the current mode shown palette-converted at the 4:3
// shape of the DOS screen in a window the player may size (Alt+Enter for
// the whole screen), host keys as set-1 scan codes, the host mouse as
// mickeys while the window holds it (a click takes it, Ctrl+F10 or leaving
// the window gives it back), sound through SDL's audio queue. Closing the
// window lets the program leave by its own way out (below).
#include "pc/host/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "pc/crt/crt.h"
#include "pc/host/audio_midi.h"
#include "pc/input/keyboard.h"
#include "pc/input/mouse.h"
#include "pc/input/press_hold.h"
#include "pc/machine.h"
#include "pc/sound/mixer.h"
#include "pc/spare_memory.h"

namespace pc {

namespace {

constexpr std::int64_t present_interval_ns = 16 * 1000 * 1000;
// Closing the window: the sound stops, the pointer is given back, and the
// machine runs on as fast as the host can run it (as headless), with Esc
// pressed for 120 ms every 400 ms of its time, so that a program that goes
// back a screen at a time on Esc gets back to its way out and leaves by it,
// its exit writing what it writes (a score table, a saved game). One still
// running after 60 s of machine time, or 30 s of the host's, is ended
// through the run-time's exit; a second close ends it at once.
constexpr Time close_esc_period = 400 * ns_per_ms;
constexpr Time close_esc_held = 120 * ns_per_ms;
constexpr Time close_machine_bound = 60 * ns_per_s;
constexpr std::int64_t close_host_bound_ns = 30LL * 1000 * 1000 * 1000;
// The window's first size is the largest whole multiple of the DOS screen
// at 4:3 (320 by 240) that the desktop has room for.
constexpr int unit_w = 320, unit_h = 240;
// Sound is heard within about 50 ms of its machine time: what would wait
// longer in the device's queue is dropped rather than played late.
constexpr std::uint32_t max_queued_audio = audio_rate * 4 * 50 / 1000;

struct KeyMap {
    SDL_Scancode sdl;
    std::uint8_t code;
    bool extended;
};

constexpr KeyMap key_map[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false},     {SDL_SCANCODE_1, 0x02, false},
    {SDL_SCANCODE_2, 0x03, false},          {SDL_SCANCODE_3, 0x04, false},
    {SDL_SCANCODE_4, 0x05, false},          {SDL_SCANCODE_5, 0x06, false},
    {SDL_SCANCODE_6, 0x07, false},          {SDL_SCANCODE_7, 0x08, false},
    {SDL_SCANCODE_8, 0x09, false},          {SDL_SCANCODE_9, 0x0A, false},
    {SDL_SCANCODE_0, 0x0B, false},          {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false},     {SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {SDL_SCANCODE_TAB, 0x0F, false},        {SDL_SCANCODE_Q, 0x10, false},
    {SDL_SCANCODE_W, 0x11, false},          {SDL_SCANCODE_E, 0x12, false},
    {SDL_SCANCODE_R, 0x13, false},          {SDL_SCANCODE_T, 0x14, false},
    {SDL_SCANCODE_Y, 0x15, false},          {SDL_SCANCODE_U, 0x16, false},
    {SDL_SCANCODE_I, 0x17, false},          {SDL_SCANCODE_O, 0x18, false},
    {SDL_SCANCODE_P, 0x19, false},          {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false}, {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, 0x1D, false},      {SDL_SCANCODE_A, 0x1E, false},
    {SDL_SCANCODE_S, 0x1F, false},          {SDL_SCANCODE_D, 0x20, false},
    {SDL_SCANCODE_F, 0x21, false},          {SDL_SCANCODE_G, 0x22, false},
    {SDL_SCANCODE_H, 0x23, false},          {SDL_SCANCODE_J, 0x24, false},
    {SDL_SCANCODE_K, 0x25, false},          {SDL_SCANCODE_L, 0x26, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false},  {SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0x29, false},      {SDL_SCANCODE_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false},  {SDL_SCANCODE_Z, 0x2C, false},
    {SDL_SCANCODE_X, 0x2D, false},          {SDL_SCANCODE_C, 0x2E, false},
    {SDL_SCANCODE_V, 0x2F, false},          {SDL_SCANCODE_B, 0x30, false},
    {SDL_SCANCODE_N, 0x31, false},          {SDL_SCANCODE_M, 0x32, false},
    {SDL_SCANCODE_COMMA, 0x33, false},      {SDL_SCANCODE_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, 0x35, false},      {SDL_SCANCODE_RSHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false}, {SDL_SCANCODE_LALT, 0x38, false},
    {SDL_SCANCODE_SPACE, 0x39, false},      {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
    {SDL_SCANCODE_F1, 0x3B, false},         {SDL_SCANCODE_F2, 0x3C, false},
    {SDL_SCANCODE_F3, 0x3D, false},         {SDL_SCANCODE_F4, 0x3E, false},
    {SDL_SCANCODE_F5, 0x3F, false},         {SDL_SCANCODE_F6, 0x40, false},
    {SDL_SCANCODE_F7, 0x41, false},         {SDL_SCANCODE_F8, 0x42, false},
    {SDL_SCANCODE_F9, 0x43, false},         {SDL_SCANCODE_F10, 0x44, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false}, {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
    {SDL_SCANCODE_KP_7, 0x47, false},       {SDL_SCANCODE_KP_8, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x49, false},       {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_4, 0x4B, false},       {SDL_SCANCODE_KP_5, 0x4C, false},
    {SDL_SCANCODE_KP_6, 0x4D, false},       {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_1, 0x4F, false},       {SDL_SCANCODE_KP_2, 0x50, false},
    {SDL_SCANCODE_KP_3, 0x51, false},       {SDL_SCANCODE_KP_0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false},  {SDL_SCANCODE_F11, 0x57, false},
    {SDL_SCANCODE_F12, 0x58, false},        {SDL_SCANCODE_KP_ENTER, 0x1C, true},
    {SDL_SCANCODE_RCTRL, 0x1D, true},       {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
    {SDL_SCANCODE_RALT, 0x38, true},        {SDL_SCANCODE_HOME, 0x47, true},
    {SDL_SCANCODE_UP, 0x48, true},          {SDL_SCANCODE_PAGEUP, 0x49, true},
    {SDL_SCANCODE_LEFT, 0x4B, true},        {SDL_SCANCODE_RIGHT, 0x4D, true},
    {SDL_SCANCODE_END, 0x4F, true},         {SDL_SCANCODE_DOWN, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true},    {SDL_SCANCODE_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, 0x53, true},
};

std::string lower_name(const char* s) {
    std::string out = s ? s : "dosfive";
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

SDL_Renderer* make_renderer(SDL_Window* window) {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    return r ? r : SDL_CreateRenderer(window, -1, 0);
}

struct SdlHost {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;  // the mode, one texel a pixel
    SDL_Texture* sharp = nullptr;    // the mode enlarged by whole factors
    int tex_w = 0, tex_h = 0;
    int sharp_w = 0, sharp_h = 0;
    bool captured = false;
    std::string name;  // the program's, for the title
    SDL_AudioDeviceID audio = 0;
    std::int64_t last_present = 0;
    // The frame last shown, and whether the window needs it again (a new
    // size, uncovered) though it did not change.
    std::vector<std::uint32_t> shown_rgb;
    int shown_w = 0, shown_h = 0;
    bool redraw = true;
    unsigned buttons = 0;  // the host's, while the window holds the mouse
    bool whole_screen = false;
    int windowed_x = 0, windowed_y = 0, windowed_w = 0, windowed_h = 0;  // before the whole screen
    // Host motion not yet a whole mickey.
    double motion_x = 0, motion_y = 0;
    // From the window's close: when it was closed, in machine and host
    // time, and whether the program is being ended.
    bool closing = false;
    Time close_machine = 0;
    std::int64_t close_host = 0;
    bool ending = false;

    ~SdlHost() {
        if (audio) SDL_CloseAudioDevice(audio);
        if (sharp) SDL_DestroyTexture(sharp);
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // Draws the screen into the back buffer at the window's size; with
    // only_changed, only when the picture or the window changed since it
    // was last drawn (false when nothing was drawn).
    bool draw(bool only_changed = false) {
        if (!renderer) return false;
        ScreenImage img = capture_screen();
        if (img.width <= 0 || img.height <= 0) {
            give_back(img.rgb);
            return false;
        }
        bool same = img.width == shown_w && img.height == shown_h && img.rgb == shown_rgb;
        if (only_changed && same && !redraw) {
            give_back(img.rgb);
            return false;
        }
        redraw = false;
        if (!same) {
            shown_rgb.assign(img.rgb.begin(), img.rgb.end());
            shown_w = img.width, shown_h = img.height;
        }
        if (img.width != tex_w || img.height != tex_h || !texture) {
            if (texture) SDL_DestroyTexture(texture);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        img.width, img.height);
            if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
            tex_w = img.width, tex_h = img.height;
        }
        if (!texture) {
            give_back(img.rgb);
            return false;
        }
        SDL_UpdateTexture(texture, nullptr, img.rgb.data(), img.width * 4);
        give_back(img.rgb);  // the next frame's capture reuses it
        // The whole output, as it is now: a window made fullscreen does not
        // always tell the renderer its new size.
        SDL_RenderSetViewport(renderer, nullptr);
        int out_w = 0, out_h = 0;
        SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
        WindowLayout l = window_layout(out_w, out_h, tex_w, tex_h);
        SDL_Rect dest{l.x, l.y, l.w, l.h};
        int w = tex_w * l.fx, h = tex_h * l.fy;
        if (w != sharp_w || h != sharp_h || !sharp) {
            if (sharp) SDL_DestroyTexture(sharp);
            sharp = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            if (sharp) SDL_SetTextureScaleMode(sharp, SDL_ScaleModeLinear);
            sharp_w = w, sharp_h = h;
        }
        SDL_Texture* shown = texture;
        if (sharp && SDL_SetRenderTarget(renderer, sharp) == 0) {
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_SetRenderTarget(renderer, nullptr);
            shown = sharp;
        }
        SDL_RenderSetViewport(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, shown, nullptr, &dest);
        return true;
    }

    void set_title() {
        std::string title = captured ? name + " (captured: Ctrl+F10 releases)" : name;
        SDL_SetWindowTitle(window, title.c_str());
    }

    // Only a machine with a mouse driver takes the host's mouse.
    void capture(bool on) {
        if (on && !find_device<MouseDriver>()) return;
        if (on == captured) return;
        captured = on;
        SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
        if (!on) {
            buttons = 0;
            host_buttons(0);
        }
        motion_x = motion_y = 0;
        set_title();
    }

    // The whole screen is a window without a frame that covers the
    // display, rather than the display server's fullscreen state: that is
    // granted by a window manager, and without one the window stayed where
    // it was while the renderer drew for the whole screen (the picture's
    // last 32 rows cut, the rest 32 rows too high).
    void toggle_fullscreen() {
        if (!whole_screen) {
            SDL_GetWindowSize(window, &windowed_w, &windowed_h);
            SDL_GetWindowPosition(window, &windowed_x, &windowed_y);
            SDL_Rect screen{0, 0, windowed_w, windowed_h};
            SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen);
            SDL_SetWindowMinimumSize(window, 1, 1);
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, screen.x, screen.y);
            SDL_SetWindowSize(window, screen.w, screen.h);
        } else {
            SDL_SetWindowBordered(window, SDL_TRUE);
            SDL_SetWindowSize(window, windowed_w, windowed_h);
            SDL_SetWindowPosition(window, windowed_x, windowed_y);
            SDL_SetWindowMinimumSize(window, unit_w, unit_h);
        }
        whole_screen = !whole_screen;
        renew_renderer();
    }

    void renew_renderer() {
        if (sharp) SDL_DestroyTexture(sharp);
        if (texture) SDL_DestroyTexture(texture);
        sharp = texture = nullptr;
        sharp_w = sharp_h = tex_w = tex_h = 0;
        if (renderer) SDL_DestroyRenderer(renderer);
        renderer = make_renderer(window);
        redraw = true;
    }

    // Keys the window keeps for itself: Alt+Enter and Ctrl+F10.
    bool window_key(const SDL_KeyboardEvent& k) {
        SDL_Keymod mod = static_cast<SDL_Keymod>(k.keysym.mod);
        if (k.keysym.scancode == SDL_SCANCODE_RETURN && (mod & KMOD_ALT)) {
            if (k.type == SDL_KEYDOWN && !k.repeat) toggle_fullscreen();
            return true;
        }
        if (k.keysym.scancode == SDL_SCANCODE_F10 && (mod & KMOD_CTRL)) {
            if (k.type == SDL_KEYDOWN) capture(false);
            return true;
        }
        return false;
    }

    void close_requested() {
        if (closing) {
            end_now();
            return;
        }
        closing = true;
        Machine& m = machine();
        close_machine = m.clock.now();
        close_host = host_ns();
        capture(false);
        audio_set_sink(nullptr);
        if (audio) {
            SDL_PauseAudioDevice(audio, 1);
            SDL_ClearQueuedAudio(audio);
        }
        m.clock.mode = ClockMode::headless;
        press_esc(close_machine);
    }

    static void press_esc(Time at) {
        Clock& clock = machine().clock;
        clock.schedule_at(at, [](Time due) {
            key_event(0x01, true);
            machine().clock.schedule_at(due + close_esc_held, [](Time) { key_event(0x01, false); });
            press_esc(due + close_esc_period);
        });
    }

    // The program's exit list runs, then ProgramExit ends it; asked again
    // (a close while the exit list runs), it ends at once.
    void end_now() {
        if (ending) throw ProgramExit{0};
        ending = true;
        crt::exit(0);
    }

    // The host mouse's motion as a mouse's counts: as many as carry the
    // program's pointer, at the driver's ratios after a reset and in the
    // program's units, as far across and down its picture as the host's
    // pointer went across and down the window's, so that a captured
    // pointer keeps the host pointer's speed both ways. A program that sets
    // other ratios (0Fh, 1Ah) makes it faster or slower, as on DOS.
    void motion(int xrel, int yrel) {
        MouseDriver* d = find_device<MouseDriver>();
        int sw = 0, sh = 0;
        screen_size(sw, sh);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        if (!d || sw <= 0 || sh <= 0 || ww <= 0 || wh <= 0) return;
        WindowLayout l = window_layout(ww, wh, sw, sh);
        int units_x = 1, units_y = 1;
        mouse_pixel_scale(units_x, units_y);
        motion_x += xrel * double(units_x) * sw / l.w * default_ratio_x / 8.0;
        motion_y += yrel * double(units_y) * sh / l.h * default_ratio_y / 8.0;
        int mx = int(motion_x), my = int(motion_y);
        motion_x -= mx, motion_y -= my;
        mouse_motion(mx, my);
    }

    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: close_requested(); break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) close_requested();
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) capture(false);
                    redraw = true;
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    if (window_key(e.key) || closing) break;
                    if (e.key.repeat) break;  // the keyboard repeats by itself
                    for (const auto& k : key_map) {
                        if (k.sdl == e.key.keysym.scancode) {
                            host_key(k.code, e.type == SDL_KEYDOWN, k.extended);
                            break;
                        }
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (captured) motion(e.motion.xrel, e.motion.yrel);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    if (closing) break;
                    // The click that takes the mouse is the window's, not the program's.
                    if (!captured) {
                        if (e.type == SDL_MOUSEBUTTONDOWN) capture(true);
                        break;
                    }
                    unsigned bit = e.button.button == SDL_BUTTON_LEFT    ? 1
                                   : e.button.button == SDL_BUTTON_RIGHT ? 2
                                   : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                                          : 0;
                    if (!bit) break;
                    buttons = e.type == SDL_MOUSEBUTTONDOWN ? (buttons | bit) : (buttons & ~bit);
                    host_buttons(buttons);
                    break;
                }
                default: break;
            }
        }
        std::int64_t t = host_ns();
        if (t - last_present >= present_interval_ns) {
            // A picture that has not changed is not drawn again: a program
            // waiting in a still menu costs the host next to nothing.
            if (draw(true)) SDL_RenderPresent(renderer);
            // Counted from the frame's end: on a host slower to draw a frame
            // than the timer ticks, a frame begun from each tick's handler
            // would leave the next tick due before it returned, and the
            // machine would never get past its interrupts.
            last_present = host_ns();
        }
        if (closing && !ending &&
            (machine().clock.now() - close_machine > close_machine_bound || t - close_host > close_host_bound_ns))
            end_now();
    }
};

SdlHost* current = nullptr;

// Standard error sent to /dev/null for a while, then given back.
struct QuietStderr {
    int saved = -1;
    void begin() {
        std::fflush(stderr);
        std::FILE* null = std::fopen("/dev/null", "w");
        if (!null) return;
        saved = dup(STDERR_FILENO);
        if (saved >= 0) dup2(fileno(null), STDERR_FILENO);
        std::fclose(null);
    }
    void end() {
        if (saved < 0) return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        saved = -1;
    }
    ~QuietStderr() { end(); }
};

}  // namespace

bool start_sdl_host(Machine& m, std::string& why) {
    // The video drivers SDL tries on the way to one that works say why each
    // did not on stderr; the player is told once, below, when none did.
    QuietStderr quiet;
    quiet.begin();
    int init = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    quiet.end();
    if (init != 0) {
        why = SDL_GetError();
        SDL_Quit();
        return false;
    }
    // With no display server to talk to, SDL settles for drivers that draw
    // into memory: a run nobody sees and nobody can type into.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver.empty() || driver == "offscreen" || driver == "dummy") {
        const char* display = std::getenv("DISPLAY");
        why = display && *display ? std::string("the display ") + display + " does not answer"
                                  : std::string("no display server answers");
        SDL_Quit();
        return false;
    }
    auto host = std::make_shared<SdlHost>();
    host->name = lower_name(program_invocation_short_name);
    SDL_Rect desk{0, 0, 2 * unit_w, 2 * unit_h};
    SDL_GetDisplayUsableBounds(0, &desk);
    int k = std::max(1, std::min(desk.w / unit_w, desk.h / unit_h));
    host->window = SDL_CreateWindow(host->name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, unit_w * k,
                                    unit_h * k, SDL_WINDOW_RESIZABLE);
    if (host->window) host->renderer = make_renderer(host->window);
    if (!host->renderer) {
        why = SDL_GetError();
        return false;  // the host's destructor closes what was opened
    }
    SDL_SetWindowMinimumSize(host->window, unit_w, unit_h);

    // Sound drivers that find no device tell stderr at length; the player
    // hears of it in one line.
    quiet.begin();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = audio_rate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 512;
        host->audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    quiet.end();
    if (!host->audio) {
        std::fprintf(stderr, "pc: no sound device; running silent\n");
    } else {
        SDL_PauseAudioDevice(host->audio, 0);
        SDL_AudioDeviceID dev = host->audio;
        audio_set_sink([dev](const std::int16_t* frames, std::size_t count) {
            if (SDL_GetQueuedAudioSize(dev) > max_queued_audio) return;  // behind: drop rather than lag
            SDL_QueueAudio(dev, frames, std::uint32_t(count * 4));
        });
        start_midi_synth(m);
    }

    current = host.get();
    m.host_pump = [host] { host->pump(); };
    m.on_shutdown.push_back([host]() mutable {
        audio_set_sink(nullptr);
        current = nullptr;
        machine().host_pump = nullptr;
        host.reset();
    });
    host->draw();
    SDL_RenderPresent(host->renderer);
    return true;
}

bool sdl_window_snapshot(ScreenImage& out) {
    if (!current) return false;
    if (!current->draw()) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(current->renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    out.width = w, out.height = h;
    out.rgb.assign(std::size_t(w) * std::size_t(h), 0);
    bool ok = SDL_RenderReadPixels(current->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.rgb.data(), w * 4) == 0;
    SDL_RenderPresent(current->renderer);
    for (auto& p : out.rgb) p &= 0xFFFFFF;
    return ok;
}

bool sdl_window_captured() { return current && current->captured; }

std::string sdl_window_title() { return current ? SDL_GetWindowTitle(current->window) : ""; }

void sdl_window_resize(int w, int h) {
    if (current) SDL_SetWindowSize(current->window, w, h);
}

void sdl_window_push_key(std::uint8_t scancode, bool extended, bool down) {
    for (const auto& k : key_map) {
        if (k.code != scancode || k.extended != extended) continue;
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = k.sdl;
        SDL_PushEvent(&e);
        return;
    }
}

void sdl_window_push_motion(int xrel, int yrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    SDL_PushEvent(&e);
}

void sdl_window_push_button(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = Uint8(button == 2 ? SDL_BUTTON_RIGHT : button == 3 ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

void sdl_window_close() {
    if (!current) return;
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

}  // namespace pc
