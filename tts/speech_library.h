// SPDX-License-Identifier: GPL-3.0-or-later
// The speech library's one global state, behind one lock. Internal to tts/.
#pragma once

#include <mutex>
#include <vector>
#include <string>

// Holds the lock for its lifetime. The first holder initialises the library (data from its
// installed package, or ESPEAK_DATA_PATH) in synchronous mode with the sample callback;
// a failure is kept and reported to every later holder.
class SpeechLibraryLock {
  public:
    SpeechLibraryLock();
    // False with the reason when the library could not start.
    bool ready(std::string& error) const;

  private:
    std::lock_guard<std::mutex> m_lock;
};

// Receives the samples of one synthesis; set while a synthesis runs.
struct SpeechSink {
    std::vector<short>* samples = nullptr;
    size_t limit = 0;       // samples after which the synthesis is stopped
    bool too_long = false;
};
