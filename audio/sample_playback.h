// Sound that is not a chain (a recording to compare with) through the same wave ring:
// raw samples, 200 per slot, queued as playback queues frames.
#pragma once

#include <cstdint>

// Stops the pass under way and queues `count` unsigned 8-bit samples at the device's
// rate, as many as the ring's slots hold (a last partial slot is padded with 128); the
// pass ends as a chain's does. Returns the samples queued.
int64_t play_samples(const uint8_t* samples, int64_t count);
