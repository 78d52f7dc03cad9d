// The headless host: a script's events on the machine clock, or the
// terminal's keys when there is no script; sound to PC_WAV.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "pc/host/host.h"
#include "pc/host/terminal.h"
#include "pc/host/wav.h"
#include "pc/input/script.h"
#include "pc/machine.h"
#include "pc/sound/mixer.h"

namespace pc {

void start_headless_host(Machine& m) {
    const Profile& p = m.profile;
    if (!p.script.empty()) {
        std::error_code ec;
        std::ifstream in(p.script, std::ios::binary);
        // A directory opens, and reads as an empty script.
        if (!in || !std::filesystem::is_regular_file(p.script, ec)) {
            std::fprintf(stderr, "pc: cannot read the input script %s\n", p.script.c_str());
            throw ProgramExit{2};
        }
        std::ostringstream text;
        text << in.rdbuf();
        try {
            load_script_text(text.str());
        } catch (const ScriptError& e) {
            std::fprintf(stderr, "pc: %s: %s\n", p.script.c_str(), e.what());
            throw ProgramExit{2};
        }
    } else if (p.stdin_keys && terminal_input_start()) {
        // A person types at the terminal: the machine keeps the person's
        // time, so waiting for a key sleeps instead of racing ahead.
        m.clock.follow_host();
        m.host_pump = [] { terminal_input_poll(); };
        m.on_shutdown.push_back([] { terminal_input_stop(); });
    } else if (p.stdin_keys && piped_input_start()) {
        // Keys piped in come as a typist's would, on the host's time; once
        // the input has ended the machine idles in its halts (sleeping)
        // until the program ends or its time limit strikes.
        m.clock.follow_host(true);
        m.host_pump = [] {
            if (!piped_input_poll()) machine().host_pump = nullptr;
        };
    } else if (p.stdin_keys) {
        // No script and nothing to read keys from (standard input closed):
        // still a person's run, at the person's pace, resting while the
        // program waits, until it ends or its time limit strikes.
        m.clock.follow_host(true);
    }
    if (!p.wav.empty()) {
        // The sound goes to the file as it is made; nothing of it is kept.
        auto wav = std::make_shared<WavStream>();
        std::string why;
        if (!wav_open(*wav, p.wav, why)) {
            std::fprintf(stderr, "pc: cannot write the sound file PC_WAV=%s: %s\n", p.wav.c_str(), why.c_str());
            throw ProgramExit{2};
        }
        audio_set_sink([wav](const std::int16_t* frames, std::size_t count) { wav_append(*wav, frames, count); });
        std::string path = p.wav;
        m.on_shutdown.push_back([wav, path] {
            audio_flush(machine().clock.now());
            audio_set_sink(nullptr);
            if (!wav_finish(*wav)) std::fprintf(stderr, "pc: cannot write %s\n", path.c_str());
        });
    }
}

}  // namespace pc
