// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/recording_store.h"

#include <utility>

namespace {
// Holds one recording for the whole program: keeping a new one replaces the last, and forgetting
// resets it to empty.
KeptRecording kept;
}

const KeptRecording& kept_recording() { return kept; }

void keep_recording(std::string path, std::vector<float> samples) {
    kept.present = true;
    kept.path = std::move(path);
    kept.samples = std::move(samples);
}

void forget_recording() { kept = KeptRecording{}; }
