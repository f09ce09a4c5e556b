// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/play_command.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

#include "audio/wave_ring.h"
#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "chain/chain_format.h"
#include "cli/cli_io.h"
#include "platform/wave_out.h"
#include "synth/playback_driver.h"

namespace {

// Plays a chain on the default sound device, with a loop that wakes about every millisecond until
// the sound ends, a buffer is refused or a signal arrives. For the brantholm model the playback
// driver is started once and then polled; another model's sound is rendered whole and handed to
// the wave ring as slots come free. Both ways read the chain from chain_buffer, so it is loaded
// first. The signal handler does no more than set this flag, whose type is one that a handler may
// write.
volatile std::sig_atomic_t interrupted = 0;

void on_interrupt(int) { interrupted = 1; }

bool device_ready() {
    if (wave_ring.device) return true;
    // An empty reason leaves the message without a colon.
    const char* why = wave_out_open_error();
    cli_error(std::string("no usable sound device") + (*why ? std::string(": ") + why : ""));
    return false;
}

}  // namespace

int cli_play(const ChainInput& input, int rate, int volume, bool loop, ChipId chip, PlaybackModel model) {
    if (!cli_load_chain(input)) return 1;
    chain_parse_all(chip);
    // Another model's sound is made first, then queued 200 samples at a time (silence pads
    // the last buffer).
    std::vector<uint8_t> samples;
    const bool made = model != PlaybackModel::brantholm;
    if (made) {
        samples = model_render({model, chip, volume}, chain_buffer.bytes, chain_buffer.chain_length).samples;
        // Rounds up to whole buffers: 450 samples become 600, the added 150 holding 128, the
        // midpoint of unsigned 8-bit sound. The queueing loop can then step by full buffers
        // without running past the end.
        samples.resize((samples.size() + FRAME_SAMPLES - 1) / FRAME_SAMPLES * FRAME_SAMPLES, 128);
    }
    const int buffers = made ? static_cast<int>(samples.size() / FRAME_SAMPLES)
                             : frame_table.frame_count + 1;  // the frames and the stop frame
    // For example, 40 frames and the stop frame make 41 buffers, 1.025 s at 8000 Hz and 0.82 s at
    // 10000.
    const double total = buffers * 200.0 / rate;

    volume_level = volume;
    wave_out_select(WaveBackend::Sdl);
    audio_init();
    if (!device_ready()) return 1;
    // The higher rate takes a second opening with high_rate set, and as that can fail too, the
    // device is tested again.
    if (rate == 10000) {
        high_rate = true;
        audio_reopen();
        if (!device_ready()) return 1;
    }

    // Installed only now, so that Ctrl-C during loading, rendering or opening the device still
    // ends the program in the usual way.
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    const bool terminal = ::isatty(STDERR_FILENO);
    int pass = 1;
    if (!made) play_chain(chip);
    int queued = 0;  // buffers of `samples` queued in this pass
    bool failed = false;  // the device refused a buffer (already reported)
    auto shown = std::chrono::steady_clock::now();
    while (!interrupted && !failed) {
        if (made) {
            while (!failed && queued < buffers && free_slots() > 0)
                failed = !submit_samples(samples.data() + static_cast<size_t>(queued++) * FRAME_SAMPLES);
            // With everything queued, the pass is over only when all slots are free again; leaving
            // earlier would let audio_reset cut off the buffers still sounding.
            if (queued == buffers && free_slots() == WAVE_SLOTS) {
                if (!loop) break;
                pass++;
                queued = 0;
            }
        } else {
            // The editor's timer tick, every millisecond.
            bool played = play_status == 2;
            // The status was read before this call, so the turn that finds a pass finished still
            // polls once more before it leaves the loop or counts the next pass.
            playback_poll();
            if (played) {
                if (!loop) break;
                pass++;
            }
            if (loop && chain_cursor.chain_pos == 0) playback_restart();
        }
        auto now = std::chrono::steady_clock::now();
        // At most about ten updates a second, and none when stderr is not a terminal, so a log
        // file is not filled with progress lines.
        if (terminal && now - shown > std::chrono::milliseconds(100)) {
            shown = now;
            double elapsed = wave_ring.buffers_played * 200.0 / rate;
            std::fprintf(stderr, "\r%s  %6.1f / %.1f s", loop ? ("pass " + std::to_string(pass)).c_str() : "",
                         elapsed, total);
            std::fflush(stderr);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stops the sound at once.
    audio_reset();
    if (terminal) std::fprintf(stderr, "\r%s  %6.1f / %.1f s\n", "", interrupted ? 0.0 : total, total);
    waveOutClose(wave_ring.device);
    // 130 is the shell's customary status for a program ended by Ctrl-C, 128 plus signal 2;
    // SIGTERM gives the same here. An interruption takes precedence over a refused buffer.
    return interrupted ? 130 : failed ? 1 : 0;
}
