// SPDX-License-Identifier: GPL-3.0-or-later
// Recording from the default input device through the wave-in layer: 16-bit mono at
// 16,000 samples/s in a ring of 100 ms buffers. The device hands full buffers back on its
// own thread; recorder_poll, on the window thread, takes their samples in and queues them
// again, so it has to run at least every few seconds while recording (32 buffers hold
// 3.2 s); it also gives the level of the latest buffer for a meter.
#pragma once

#include <string>
#include <vector>

inline constexpr int RECORD_RATE = 16000;
inline constexpr int RECORD_BUFFERS = 32;
inline constexpr int RECORD_BUFFER_SAMPLES = 1600;  // 100 ms
// Beyond this a chain could not hold the speech anyway.
inline constexpr double RECORD_SECONDS_MAX = 300.0;

// Opens the input device and starts recording into an empty take. False, with the
// system's reason, when no input device opens.
bool recorder_start(std::string& error);
// Takes in the buffers the device has filled. Stops the take at RECORD_SECONDS_MAX.
void recorder_poll();
// Stops, takes in what the last buffer holds and closes the device.
void recorder_stop();
bool recorder_running();

// Peak of the latest buffer taken in, 0..1.
float recorder_level();
// The take so far, -1..1 at RECORD_RATE.
const std::vector<float>& recorder_samples();
double recorder_seconds();
