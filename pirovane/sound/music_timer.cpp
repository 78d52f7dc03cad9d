/*
 * Counts timer clocks into music ticks and runs the sequencer from one of two sources. With a
 * nonzero snd_timer_divisor a shared timer calls snd_music_timer_callback, which collects clocks
 * until a music tick is due. With 0, snd_music_timer_start takes over the timer interrupt and
 * snd_music_isr makes one tick per interrupt. That divisor must not change between start and stop,
 * because stop chooses by it what to undo.
 */
#include "pirovane/sound/music_timer.h"

#include "pirovane/pending.h"
#include "pirovane/sound/library.h"
#include "pirovane/sound/pit_tick.h"
#include "pirovane/sound/sound_state.h"

namespace pirovane {

namespace {

constexpr std::uint8_t timer_vector = 0x08;
// What the module's code spans when it is locked.
constexpr std::uint32_t code_bytes = 0x400;

// The sequencer's own stack: the interrupted code may be on any stack. Our
// handlers run on the program's thread, so it is kept and locked as the
// interrupt path's memory rather than switched to.
std::uint8_t music_stack[1024];

struct Region {
    const void* address;
    std::uint32_t size;
};

// The order matters: unlocking walks the same indexes from 0 up to the count of successful locks.
Region music_path_region(int i) {
    switch (i) {
    case 0: return {reinterpret_cast<const void*>(&snd_music_timer_callback), code_bytes};
    case 1: return {&snd.timer, sizeof snd.timer};
    case 2: return {reinterpret_cast<const void*>(&music_tick), code_bytes};
    default: return {music_stack, sizeof music_stack};
    }
}

void music_path_unlock() {
    for (int i = 0; i < snd.timer.music_path_locked; ++i) {
        Region r = music_path_region(i);
        snd_mem_unlock(r.address, r.size);
    }
    snd.timer.music_path_locked = 0;
}

pc::Vector own_previous;

void sequencer_run() {
    // Interrupts can be on while music_tick runs, so another tick may arrive inside it. That tick
    // skips the sequencer, though its caller has already counted it in music_ticks.
    if (++snd.timer.reentry == 1) music_tick();
    --snd.timer.reentry;
}

}  // namespace

void snd_music_rate_set(std::uint16_t divisor) {
    snd.timer.snd_music_divisor = divisor;
    // With a shared timer the new divisor is enough, as the callback compares against it; the
    // hardware counter belongs to that timer.
    if (snd.timer.snd_timer_divisor != 0) return;
    bool flags = pc::save_flags();
    pc::cli();
    counter0_load(divisor);
    pc::restore_flags(flags);
}

int snd_music_timer_start() {
    MusicTimerState& t = snd.timer;
    bool flags = pc::save_flags();
    pc::cli();
    if (t.started) {
        pc::restore_flags(flags);
        return 1;
    }
    bool ok = true;
    for (int i = 0; ok && i < music_path_regions; ++i) {
        Region r = music_path_region(i);
        // Counting each success lets a failure at index 2 unlock regions 0 and 1 and no more.
        if (snd_mem_lock(r.address, r.size)) ++t.music_path_locked;
        else ok = false;
    }
    if (ok && snd.settings.music_mpu401) ok = snd_mpu_mem_lock();
    if (ok && snd.settings.awe_music) ok = snd_awe_mem_lock();
    if (!ok) {
        music_path_unlock();
        if (snd.settings.music_mpu401) snd_mpu_mem_unlock();
        if (snd.settings.awe_music) snd_awe_mem_unlock();
        pc::restore_flags(flags);
        return 0;
    }
    t.accumulator = 0;
    // The old vector has to be read before timer_vector_set replaces it.
    if (t.snd_timer_divisor == 0) {
        pc::Regs r;
        r.a.h(0x35);
        r.a.l(timer_vector);
        pc::int86(0x21, r);
        t.previous_selector = r.es;
        t.previous_offset = r.b.e;
        own_previous = pc::get_vector(timer_vector);
        pc::dpmi::FarHandler self = pc::dpmi::far_handler(snd_music_isr);
        timer_vector_set(self.selector, self.offset);
        counter0_load(t.snd_music_divisor);
    }
    t.started = 1;
    pc::restore_flags(flags);
    return 1;
}

void snd_music_timer_stop() {
    MusicTimerState& t = snd.timer;
    bool flags = pc::save_flags();
    pc::cli();
    if (t.started) {
        if (t.snd_timer_divisor == 0) {
            timer_vector_set(t.previous_selector, t.previous_offset);
            // The largest reload used here brings back about 18.2 interrupts a second.
            counter0_load(0xFFFF);
            t.previous_selector = 0;
            t.previous_offset = 0;
            own_previous = nullptr;
        }
        music_path_unlock();
        if (snd.settings.music_mpu401) snd_mpu_mem_unlock();
        if (snd.settings.awe_music) snd_awe_mem_unlock();
        t.started = 0;
    }
    pc::restore_flags(flags);
}

void snd_music_timer_callback() {
    MusicTimerState& t = snd.timer;
    // The clock moves even while the music is off, because the mixer can derive its play position
    // from it.
    t.snd_pit_clock += t.snd_timer_divisor;
    if (!t.started) return;
    bool flags = pc::save_flags();
    pc::cli();
    t.accumulator += t.snd_timer_divisor;
    // The zero test also guards the loop below, which would never end with a divisor of 0.
    if (t.accumulator < t.snd_music_divisor || t.snd_music_divisor == 0) {
        pc::restore_flags(flags);
        return;
    }
    while (t.accumulator >= t.snd_music_divisor) {
        ++t.music_ticks;
        t.accumulator -= t.snd_music_divisor;
    }
    pc::restore_flags(flags);
    // One run follows however many ticks were counted.
    sequencer_run();
}

void snd_music_isr(pc::Regs& regs) {
    MusicTimerState& t = snd.timer;
    ++t.music_ticks;
    t.snd_pit_clock += t.snd_music_divisor;
    std::uint16_t before = t.own_chain_accumulator;
    // The 16-bit subtraction borrows once per 65536 clocks, and that is when the old handler is
    // due. With a divisor of 5000, 3000 wraps to 63536 and chains.
    t.own_chain_accumulator = std::uint16_t(before - t.snd_music_divisor);
    if (before < t.snd_music_divisor && own_previous) {
        bool flags = pc::save_flags();
        pc::cli();
        own_previous(regs);
        pc::restore_flags(flags);
    } else {
        // Acknowledges the timer interrupt here; on the other branch that is left to the chained
        // handler.
        pc::outp(0x20, 0x60);
    }
    pc::sti();
    if (song_playing()) sequencer_run();
}

}  // namespace pirovane
