#include "pc/sound/mixer.h"

#include <algorithm>
#include <map>

#include "pc/machine.h"

namespace pc {

namespace {

constexpr Time flush_period = 20 * ns_per_ms;

struct AudioOut {
    std::map<int, AudioRender> sources;
    int next_id = 1;
    std::vector<std::int32_t> acc;  // stereo frames from `base` on, not yet handed on
    std::int64_t base = 0;          // frame number of acc[0]
    std::vector<std::int16_t> captured;
    std::function<void(const std::int16_t*, std::size_t)> sink;
    EventId flush_event = 0;
};

AudioOut* out() { return machine_booted() ? find_device<AudioOut>() : nullptr; }

std::int64_t frame_of(Time t) { return (t / ns_per_s) * audio_rate + (t % ns_per_s) * audio_rate / ns_per_s; }

void schedule_flush(AudioOut& a) {
    if (a.flush_event || a.sources.empty()) return;
    Clock& c = machine().clock;
    a.flush_event = c.schedule_at(c.now() + flush_period, [&a](Time due) {
        a.flush_event = 0;
        audio_flush(due);
        schedule_flush(a);
    });
}

}  // namespace

Time audio_frame_time(std::int64_t frame) {
    return static_cast<Time>((static_cast<__int128>(frame) * ns_per_s + audio_rate - 1) / audio_rate);
}

std::int64_t audio_frames_before(Time t) {
    return static_cast<std::int64_t>((static_cast<__int128>(t) * audio_rate + ns_per_s - 1) / ns_per_s);
}

int audio_add_source(AudioRender render) {
    AudioOut* a = out();
    if (!a) return 0;
    int id = a->next_id++;
    if (a->sources.empty()) {
        // Frames before the first source are silence nobody needs.
        a->base = frame_of(machine().clock.now());
        a->acc.clear();
    }
    a->sources.emplace(id, std::move(render));
    schedule_flush(*a);
    return id;
}

void audio_remove_source(int id) {
    AudioOut* a = out();
    if (!a) return;
    auto it = a->sources.find(id);
    if (it == a->sources.end()) return;
    it->second(machine().clock.now());
    a->sources.erase(it);
}

void audio_mix(Time start, const std::int16_t* frames, std::size_t count) {
    AudioOut* a = out();
    if (!a || count == 0) return;
    std::int64_t first = frame_of(start);
    std::size_t skip = first < a->base ? std::size_t(std::min<std::int64_t>(a->base - first, std::int64_t(count))) : 0;
    std::size_t at = std::size_t(std::max<std::int64_t>(first - a->base, 0));
    std::size_t need = (at + count - skip) * 2;
    if (a->acc.size() < need) a->acc.resize(need, 0);
    for (std::size_t i = skip; i < count; ++i, ++at) {
        a->acc[at * 2] += frames[i * 2];
        a->acc[at * 2 + 1] += frames[i * 2 + 1];
    }
}

void audio_flush(Time until) {
    AudioOut* a = out();
    if (!a) return;
    std::vector<AudioRender> renders;
    for (auto& s : a->sources) renders.push_back(s.second);
    for (auto& r : renders) r(until);
    std::int64_t end = frame_of(until);
    if (end <= a->base) return;
    std::size_t n = std::size_t(end - a->base);
    if (a->sources.empty() && a->acc.empty()) {
        a->base = end;
        return;
    }
    std::vector<std::int16_t> done(n * 2, 0);
    std::size_t have = std::min(a->acc.size(), n * 2);
    for (std::size_t i = 0; i < have; ++i)
        done[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(a->acc[i], -32768, 32767));
    a->acc.erase(a->acc.begin(), a->acc.begin() + std::ptrdiff_t(have));
    a->base = end;
    if (a->sink) a->sink(done.data(), n);
    else a->captured.insert(a->captured.end(), done.begin(), done.end());
}

const std::vector<std::int16_t>& audio_captured() {
    static const std::vector<std::int16_t> none;
    AudioOut* a = out();
    return a ? a->captured : none;
}

void audio_set_sink(std::function<void(const std::int16_t*, std::size_t)> sink) {
    if (AudioOut* a = out()) a->sink = std::move(sink);
}

void install_audio(Machine& m) {
    add_device<AudioOut>();
    (void)m;
}

}  // namespace pc
