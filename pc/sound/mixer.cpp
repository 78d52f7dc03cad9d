#include "pc/sound/mixer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "pc/machine.h"

namespace pc {

namespace {

constexpr Time flush_period = 20 * ns_per_ms;
// The mix is handed on in pieces of this many frames, converted in place.
constexpr std::size_t out_chunk = 1024;

struct Source {
    int id;
    AudioRender render;
};

struct AudioOut {
    // Kept apart so a source may be added while another renders.
    std::vector<std::unique_ptr<Source>> sources;
    int next_id = 1;
    // The frames from `base` on that are not yet handed on, as a ring:
    // frame base + i lives at acc[(head + i) & mask]; `pending` of them
    // have been mixed into (the rest are silence). Grown, never shrunk, so
    // a long run allocates nothing once it has sounded for a while.
    std::vector<std::int32_t> acc = std::vector<std::int32_t>(2 * 8192, 0);
    std::size_t head = 0;
    std::size_t pending = 0;
    std::int64_t base = 0;  // frame number of the ring's first frame
    std::int16_t out[out_chunk * 2];
    AudioSink sink;
    EventId flush_event = 0;

    std::size_t frames() const { return acc.size() / 2; }
    void grow(std::size_t need) {
        std::size_t n = frames();
        while (n < need) n *= 2;
        std::vector<std::int32_t> bigger(2 * n, 0);
        for (std::size_t i = 0; i < pending; ++i) {
            std::size_t at = (head + i) & (frames() - 1);
            bigger[2 * i] = acc[2 * at];
            bigger[2 * i + 1] = acc[2 * at + 1];
        }
        acc.swap(bigger);
        head = 0;
    }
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

// Hands frames [base, end) on (silence past what was mixed) and empties
// their places in the ring.
void hand_on(AudioOut& a, std::int64_t end) {
    std::size_t n = std::size_t(end - a.base);
    const std::size_t mask = a.frames() - 1;
    const std::size_t used = std::min(n, a.pending);
    if (!a.sink) {
        // Nobody takes them (the sink went away with frames still mixed).
        for (std::size_t i = 0; i < used; ++i) {
            const std::size_t at = 2 * ((a.head + i) & mask);
            a.acc[at] = a.acc[at + 1] = 0;
        }
        n = 0;
    }
    for (std::size_t done = 0; done < n;) {
        const std::size_t m = std::min(n - done, out_chunk);
        for (std::size_t i = 0; i < m; ++i) {
            if (done + i < a.pending) {
                const std::size_t at = 2 * ((a.head + done + i) & mask);
                a.out[2 * i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(a.acc[at], -32768, 32767));
                a.out[2 * i + 1] = static_cast<std::int16_t>(std::clamp<std::int32_t>(a.acc[at + 1], -32768, 32767));
                a.acc[at] = a.acc[at + 1] = 0;
            } else {
                a.out[2 * i] = a.out[2 * i + 1] = 0;
            }
        }
        a.sink(a.out, m);
        done += m;
    }
    a.head = (a.head + used) & mask;
    a.pending -= used;
    a.base = end;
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
        std::fill(a->acc.begin(), a->acc.end(), 0);
        a->head = a->pending = 0;
        a->base = frame_of(machine().clock.now());
    }
    a->sources.push_back(std::make_unique<Source>(Source{id, std::move(render)}));
    schedule_flush(*a);
    return id;
}

void audio_remove_source(int id) {
    AudioOut* a = out();
    if (!a) return;
    auto it = std::find_if(a->sources.begin(), a->sources.end(), [id](const auto& s) { return s->id == id; });
    if (it == a->sources.end()) return;
    std::unique_ptr<Source> gone = std::move(*it);
    a->sources.erase(it);
    gone->render(machine().clock.now());
}

bool audio_heard() {
    AudioOut* a = out();
    return a && a->sink;
}

void audio_mix(Time start, const std::int16_t* frames, std::size_t count) {
    AudioOut* a = out();
    if (!a || count == 0 || !a->sink) return;
    std::int64_t first = frame_of(start);
    std::size_t skip = first < a->base ? std::size_t(std::min<std::int64_t>(a->base - first, std::int64_t(count))) : 0;
    std::size_t at = std::size_t(std::max<std::int64_t>(first - a->base, 0));
    std::size_t end = at + count - skip;
    if (end > a->frames()) a->grow(end);
    const std::size_t mask = a->frames() - 1;
    for (std::size_t i = skip; i < count; ++i, ++at) {
        const std::size_t p = 2 * ((a->head + at) & mask);
        a->acc[p] += frames[i * 2];
        a->acc[p + 1] += frames[i * 2 + 1];
    }
    a->pending = std::max(a->pending, end);
}

void audio_flush(Time until) {
    AudioOut* a = out();
    if (!a) return;
    for (std::size_t i = 0; i < a->sources.size(); ++i) a->sources[i]->render(until);
    std::int64_t end = frame_of(until);
    if (end <= a->base) return;
    if (a->sources.empty() && a->pending == 0) {
        a->base = end;
        return;
    }
    hand_on(*a, end);
}

void audio_set_sink(AudioSink sink) {
    if (AudioOut* a = out()) a->sink = std::move(sink);
}

void install_audio(Machine& m) {
    add_device<AudioOut>();
    (void)m;
}

}  // namespace pc
