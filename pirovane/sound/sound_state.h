// Everything the sound library keeps between calls, in one aggregate, so
// that a test can start from a fresh library: the settings read from
// zqsound.cfg, the start-up switches, the music timer, the effect voices,
// the sample cache, the mixer's channels and ring, and the digital output
// with its card drivers.
#pragma once
#include <cstdint>

namespace pirovane {

// ---- settings (zqsound.cfg) ----
struct SoundSettings {
    std::uint16_t sb_port = 0x220;
    std::uint16_t awe_port = 0;
    std::uint8_t snd_dma = 1;
    std::uint8_t snd_irq = 7;
    std::uint8_t sb_type = 0;
    std::uint16_t mpu_port = 0x330;
    std::uint8_t snd_dma16 = 0;
    char ultradir_text[80] = {};
    char ultrasnd_text[80] = {};
    char ultramid_text[19] = {};
    std::uint8_t mpu_synth = 0;
    std::uint16_t wss_port = 0x530;
    std::uint8_t mpu_in_irq = 2;
    std::uint8_t awe_music = 0;
    std::uint8_t awe_given = 0;
    std::uint8_t sbemul = 0;
    std::uint32_t oldirqs = 0;
    std::int16_t snd_tune = 0;
    std::uint32_t fm_speed = 128;
    std::uint32_t monterey_ram = 0xD000;
    std::uint8_t want_16bit = 0;
    std::uint8_t no_auto_init = 0;
    std::uint8_t bit_mode = 16;
    std::uint8_t extra_wait_states = 0;
    std::uint8_t no_vds = 0;

    // Derived from the card choices.
    std::uint8_t under_os2 = 0;
    std::uint16_t opl_port = 0x388;
    std::uint8_t music_fm = 0;
    std::uint8_t music_opl3 = 0;
    std::uint8_t music_mpu401 = 0;
    std::uint8_t use_gravis = 0;
    std::uint8_t music_soft_expression = 0;
    std::uint8_t music_none = 0;
    std::uint8_t use_monterey = 0;
    std::uint8_t digital_card = 0;
    std::uint8_t digital_pas16 = 0;
    std::uint8_t digital_wss = 0;
    std::uint8_t digital_soundscape = 0;
    std::uint8_t digital_soundman = 0;
    std::uint8_t digital_rap10 = 0;
    std::uint8_t digital_none = 0;
    std::uint8_t sb_clone = 0;
    std::uint8_t digital_channels = 0;
    std::uint8_t digital_16bit = 0;
    std::uint16_t dma_auto_init = 0;
    std::uint8_t mixer_levels[5] = {127, 127, 127, 127, 127};
};

// The configuration's keys that keep their value as text before it is
// interpreted; io and wss_io share one.
enum ConfigSlot : int {
    slot_wave, slot_midi, slot_blaster, slot_mpuio, slot_mpuirq, slot_mpusynth, slot_wss_io, slot_irq,
    slot_dma, slot_dma1, slot_mpuinio, slot_mpuinirq, slot_awe, slot_sbemul, slot_oldirqs, slot_tune,
    slot_fmspeed, slot_ram, slot_bitmode, slot_extrawaitstates, config_slot_count
};
constexpr int config_slot_size = 20;

// ---- the music timer ----
struct MusicTimerState {
    std::uint32_t snd_timer_divisor = 0;
    std::uint16_t snd_music_divisor = 0;
    std::uint8_t started = 0;
    std::uint32_t accumulator = 0;
    std::uint32_t music_ticks = 0;
    std::uint32_t snd_pit_clock = 0;
    std::uint16_t reentry = 0;
    std::uint16_t own_chain_accumulator = 0;
    std::uint16_t previous_selector = 0;
    std::uint32_t previous_offset = 0;
    // Regions of the music path that are locked now.
    int music_path_locked = 0;
    int mpu_locked = 0;
    int awe_locked = 0;
};

// ---- samples ----
struct SampleDesc {
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    std::uint16_t rate = 0;
    std::uint8_t channels = 0;
    std::uint8_t bits = 0;
    std::uint16_t format = 0;
    std::uint16_t block_align = 0;
};

// ---- effect voices ----
constexpr int voice_count = 32;
constexpr std::uint32_t VOICE_ACTIVE = 0x0001;
constexpr std::uint32_t VOICE_WAITING = 0x0002;
constexpr std::uint32_t VOICE_STARTED = 0x0004;
constexpr std::uint32_t VOICE_OWNS_DATA = 0x0010;
constexpr std::uint32_t VOICE_CACHED = 0x0040;
constexpr std::uint32_t VOICE_START_NOW = 0x0100;
constexpr std::uint32_t VOICE_STOPPED = 0x0200;
constexpr std::uint32_t VOICE_DELAYED = 0x0400;
constexpr std::uint32_t SND_CUT_BY_NEXT = 0x0800;
constexpr std::uint32_t SND_EXCLUSIVE = 0x2000;
constexpr std::uint32_t SND_LOOP = 0x4000;

struct SoundVoice {
    std::uint16_t mix_channel = 0xFFFF;
    std::uint32_t flags = 0;
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    std::uint8_t level = 0;
    std::uint8_t pan = 0;
    std::uint16_t rate = 0;
    std::uint8_t channels = 0;
    std::uint8_t bits = 0;
    std::uint16_t format = 0;
    std::uint16_t block_align = 0;
    std::int32_t cache_slot = 0;
    std::int32_t start_tick = 0;
};

struct VoiceState {
    SoundVoice voices[voice_count] = {};
    int snd_voice_count = 0;
    int snd_voice_last = 0;
    std::uint8_t snd_default_level = 127;
    std::uint8_t snd_exclusive_level = 127;
    bool busy = false;
};

// ---- sample cache ----
constexpr int cache_entry_count = 20;
struct SoundCacheEntry {
    char* name = nullptr;
    SampleDesc sample;
    std::int16_t age = 0;
    std::int16_t uses = 0;
};

// ---- mixer ----
constexpr int mix_channel_count = 64;
struct MixerState {
    // A channel's sample: null free; mix_setting_up while it is claimed.
    std::uint8_t* data[mix_channel_count] = {};
    std::uint32_t length[mix_channel_count] = {};
    std::uint8_t loop[mix_channel_count] = {};
    std::uint8_t volume[mix_channel_count] = {};
    std::uint8_t pan[mix_channel_count] = {};
    std::uint32_t pitch[mix_channel_count] = {};
    std::uint32_t channels[mix_channel_count] = {};
    std::uint32_t bits[mix_channel_count] = {};
    std::uint8_t kind[mix_channel_count] = {};
    std::uint8_t serial[mix_channel_count] = {};
    std::int32_t position[mix_channel_count] = {};
    std::uint32_t mixed_to[mix_channel_count] = {};
    std::int32_t played[mix_channel_count] = {};

    std::uint32_t ring = 0;  // linear address in the machine's megabyte
    std::uint32_t ring_size = 0;
    std::uint32_t ring_mixed_to = 0;
    std::uint32_t open_mixed_to = 0;
    int pump_nesting = 0;
    // The Monterey reports no position: its driver sets a base and resets
    // the counter and the timer clock at each of its buffer interrupts.
    std::uint32_t monterey_base = 0;
    std::uint32_t monterey_counter = 0;
    std::uint32_t monterey_pit_reset = 0;
};

// ---- digital output and its cards ----
struct DigitalOutputState {
    std::uint32_t ring_phys = 0;
    std::uint16_t ring_selector = 0;
    std::uint8_t ring_vds_locked = 0;
    std::uint8_t dig_output_started = 0;
    std::uint8_t dig_running = 0;
    std::uint8_t dig_keep_running = 0;
    std::uint8_t out_stereo = 0;
    std::uint32_t dig_silence = 0;
    std::uint32_t dig_rate = 0;
    std::int16_t dig_tune_applied = 0;
    std::uint32_t dig_dma_addr = 0;
    std::uint32_t dig_dma_count = 0;
    std::uint32_t transfer_phys = 0;
    std::uint32_t transfer_length = 0;
    std::uint8_t dig_irq_vector = 0;
    std::uint8_t saved_pic_master = 0;
    std::uint8_t saved_pic_slave = 0;
    std::uint16_t rm_stub_segment = 0;
    std::uint32_t vds_descriptor = 0;  // linear address of the 48-byte descriptor
    int locked_regions = 0;
    bool memory_locked = false;
    bool irq_installed = false;
    bool tick_hook_installed = false;
    // The handlers found at the card's vector and at INT 1Ch.
    std::uint16_t previous_irq_selector = 0;
    std::uint32_t previous_irq_offset = 0;
    std::uint16_t previous_tick_selector = 0;
    std::uint32_t previous_tick_offset = 0;
    bool previous_tick_saved = false;
    std::uint32_t previous_rm_vector = 0;
    bool slave_line = false;

    // Sound Blaster.
    std::uint16_t dsp_version = 0;
    std::uint8_t sbpro_output_reg = 0;
    // Pro Audio Spectrum.
    std::uint32_t pas_state_table = 0;
    std::uint32_t pas_rate_divisor = 0;
};

struct SoundLibrary {
    // Start-up switches.
    std::int32_t snd_config_ok = 0;
    std::int32_t snd_digital_on = 0;
    std::int32_t snd_timer_started = 0;
    std::uint8_t indos_located = 0;
    std::uint32_t indos_linear = 0;
    std::uint16_t indos_selector = 0;
    std::uint32_t indos_offset = 0;

    SoundSettings settings;
    char slots[config_slot_count][config_slot_size] = {};
    MusicTimerState timer;
    VoiceState voice;
    SoundCacheEntry cache[cache_entry_count] = {};
    MixerState mix;
    DigitalOutputState dig;
};
extern SoundLibrary snd;

}  // namespace pirovane
