// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/playback_driver.h"

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "synth/frame_synth.h"
#include "synth/speech_fifo.h"

namespace {

void drop_reset() {
    play_status = 0;
    fifo_reset();
    synth_reset();
}
bool drop_has_room() { return true; }
bool drop_submit() { return true; }
void drop_speech_queued() {}

const FrameSink drop_sink = {drop_reset, drop_has_room, drop_submit, drop_speech_queued};
const FrameSink* sink = &drop_sink;

enum class Chip {
    Listening,  // taking bytes
    Speaking,   // running frames; stays here while the sink has no room
    Asking,     // has asked the host for eight more bytes
    Done,       // the stop frame was queued, or a frame could not be
};
Chip chip = Chip::Done;
ChipId pass_chip{};  // the chip of the last play_chain; none before it

// A conversation is running on the window thread (a message box shown from inside it
// delivers timer ticks): the tick must not start or resume another one.
bool feeding = false;

void end_of_speech() {
    chip = Chip::Done;
    sink->speech_queued();
}

// Decodes and hands over frames while at least eight bytes are unread.
void chip_speak() {
    while (chip == Chip::Speaking) {
        if (!sink->has_room()) return;
        decode_frame(pass_chip);
        if (!sink->submit()) {
            // The device refused the frame: the rest of this pass is skipped.
            end_of_speech();
            return;
        }
        if (speech_ended()) {
            end_of_speech();
            return;
        }
        if (fifo_unread() < 8) {
            play_status = 1;
            chip = Chip::Asking;
        }
    }
}

void host_send_eight() {
    ChainCursor& c = chain_cursor;
    for (int i = 0; i < 8; i++) {
        int byte = 0xFF;
        if (c.chain_pos < chain_buffer.chain_length) byte = chain_buffer.bytes[c.chain_pos++];
        chip_write_byte(byte);
    }
}

}  // namespace

void playback_set_sink(const FrameSink* s) { sink = s ? s : &drop_sink; }
const FrameSink* playback_sink() { return sink; }

void chip_write_byte(int byte) {
    SpeechFifo& f = speech_fifo;
    f.ring[f.write_index] = static_cast<uint8_t>(byte);
    f.write_index = (f.write_index + 1) % FIFO_SIZE;
    if (f.received < SPEECH_START_BYTES) f.received++;
    if (f.received < SPEECH_START_BYTES || f.write_index % 8 != 0) return;
    chip = Chip::Speaking;
    chip_speak();
}

bool speech_ended() { return playback_voice.ended(); }

void host_event(int code) {
    if (code == HOST_SPEECH_FINISHED) {
        chain_cursor.chain_pos = 0;
        return;
    }
    if (code != HOST_DATA_REQUEST) return;
    bool outer = !feeding;
    feeding = true;
    do {
        if (chip == Chip::Asking) chip = Chip::Listening;
        host_send_eight();
    } while (chip == Chip::Asking);
    if (outer) feeding = false;
}

void playback_restart() {
    if (feeding || !chip_valid(pass_chip)) return;
    sink->reset();
    playback_voice.noise = VoiceNoise::seeded(PLAYBACK_NOISE_SEED);
    chip = Chip::Listening;
    for (int i = 0; i < 3; i++) host_event(HOST_DATA_REQUEST);
}

void play_chain(ChipId chip_id) {
    if (!chain_is_open()) return;
    pass_chip = chip_id;
    chain_cursor.chain_pos = 0;
    playback_restart();
}

ChipId playback_chip() { return pass_chip; }

void playback_halt() {
    chip = Chip::Done;
    sink->reset();
}

bool playback_waiting() { return chip == Chip::Speaking && !feeding; }

void playback_poll() {
    int32_t requested = 1;
    if (!play_status.compare_exchange_strong(requested, 0) && requested == 2 && !feeding) {
        host_event(HOST_SPEECH_FINISHED);
        sink->reset();
        chip = Chip::Done;
    }
    if (playback_waiting() && sink->has_room()) {
        feeding = true;
        chip_speak();
        feeding = false;
        if (chip == Chip::Asking) host_event(HOST_DATA_REQUEST);
    }
}
