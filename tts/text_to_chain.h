// SPDX-License-Identifier: GPL-3.0-or-later
// Text into a chain: the library's speech, resampled to 8000 samples/s and encoded as any
// recording is.
#pragma once

#include <string>
#include <vector>

#include "chain/chip_variant.h"
#include "encoder/speech_encoder.h"
#include "tts/speech_engine.h"

// The library's speech for `text` at 8000 samples/s, -1..1. False with a reason when
// speech_synthesize fails or the text says nothing.
bool text_to_speech(const std::string& text, const VoiceOptions& voice, std::vector<float>& samples,
                    std::string& error);

// 16-bit samples at `rate` into -1..1 at 8000 samples/s, through the encoder's own resampling.
bool speech_to_input(const std::vector<short>& samples, int rate, std::vector<float>& input, std::string& error);

// The frames for `text`, indices of encoding.chip's tables.
bool text_to_frames(const std::string& text, const VoiceOptions& voice, const EncoderOptions& encoding,
                    std::vector<LpcFrame>& frames, std::string& error, EncodeStats* stats = nullptr);

// The frames for `text` (in the tables of encoding.chip) as the open chain of that chip.
bool text_to_chain(const std::string& text, const VoiceOptions& voice, const EncoderOptions& encoding,
                   std::string& error, EncodeStats* stats = nullptr);
