// SPDX-License-Identifier: GPL-3.0-or-later
#include "tts/text_to_chain.h"

#include "recording/speech_input.h"

bool speech_to_input(const std::vector<short>& samples, int rate, std::vector<float>& input, std::string& error) {
    std::vector<float> wide(samples.size());
    // Dividing by 32768 keeps the full 16-bit range within -1..1: -32768 gives exactly -1.0, 16384
    // gives 0.5 and 32767 stays just below 1.
    for (size_t i = 0; i < samples.size(); i++) wide[i] = static_cast<float>(samples[i]) / 32768.0f;
    return speech_from_interleaved(wide, 1, rate, input, error);
}

bool text_to_speech(const std::string& text, const VoiceOptions& voice, std::vector<float>& samples,
                    std::string& error) {
    samples.clear();
    std::vector<short> speech;
    int rate = 0;
    if (!speech_synthesize(text, voice, speech, rate, error)) return false;
    bool sound = false;
    // One nonzero sample anywhere is enough. Empty speech never enters the loop, so it is refused
    // below just like speech that is all zeros.
    for (short s : speech) sound = sound || s != 0;
    if (!sound) {
        error = "the text says nothing";
        return false;
    }
    return speech_to_input(speech, rate, samples, error);
}

bool text_to_frames(const std::string& text, const VoiceOptions& voice, const EncoderOptions& encoding,
                    std::vector<LpcFrame>& frames, std::string& error, EncodeStats* stats) {
    frames.clear();
    std::vector<float> samples;
    if (!text_to_speech(text, voice, samples, error)) return false;
    // Reached only once there is sound to encode; on failure `frames` stays empty and `stats` is
    // left untouched.
    frames = encode_speech(samples, encoding, stats);
    return true;
}

bool text_to_chain(const std::string& text, const VoiceOptions& voice, const EncoderOptions& encoding,
                   std::string& error, EncodeStats* stats) {
    std::vector<LpcFrame> frames;
    // The && keeps frames_to_chain from running when the speech fails. Both steps must use the
    // same encoding.chip, since the frames hold indices into that chip's tables.
    return text_to_frames(text, voice, encoding, frames, error, stats) &&
           frames_to_chain(frames, error, encoding.chip);
}
