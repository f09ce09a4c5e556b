// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/spectrogram.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fft/fft.h"

namespace {

// log2 of a positive normal float to about 0.0015: exponent plus a cubic over the mantissa.
inline float fast_log2(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // The exponent field is stored with a bias of 127. For x = 8 it holds 130, giving 3; m is then
    // 1, the cubic gives about 0.0013, and the result is about 3.0013.
    float exponent = static_cast<float>(static_cast<int>((bits >> 23) & 0xFF) - 127);
    // Keeps the mantissa and sets the exponent field to 127, which scales the value into [1, 2).
    bits = (bits & 0x007FFFFF) | 0x3F800000;
    float m;
    std::memcpy(&m, &bits, sizeof m);  // 1 <= m < 2
    float poly = ((0.15391848f * m - 1.02952195f) * m + 3.01078397f) * m - 2.13384771f;
    return exponent + poly;
}

// Transform, window table and scaling for one window size, built once per run of columns. `in`
// points into the buffer of `fft`, so `fft` has to be declared, and so constructed, before it.
struct FftWork {
    int window;
    RealFft fft;
    float* in;
    std::vector<float> hann;
    float cell_offset;  // cell of a power of 1

    explicit FftWork(int n) : window(n), fft(n), in(fft.input()), hann(static_cast<size_t>(n)) {
        // The half-sample offset makes the table symmetric: entries i and n - 1 - i are equal.
        for (int i = 0; i < n; i++) hann[static_cast<size_t>(i)] = 0.5f - 0.5f * std::cos(2.0f * 3.14159265358979f * (i + 0.5f) / n);
        // A full-scale sine peaks at window / 4 under the Hann window: that is 0 dB.
        float reference = n / 4.0f;
        // For n = 256 the reference is 64, or 36.12 dB, and the offset is (120 - 36.12) / 0.5 =
        // 167.75. A full-scale sine has power 4096, log2 12, which adds 72.25: cell 240, that is 0
        // dB.
        cell_offset = (-20.0f * std::log10(reference) - SPECTRUM_DB_MIN) / SPECTRUM_DB_STEP;
    }

    void transform(uint8_t* cells, int bins) {
        fft.run();
        // cell = (10 log10 p - DB_MIN) / STEP, 10 log10 p = 3.0103 log2 p.
        constexpr float per_log2 = 3.01029996f / SPECTRUM_DB_STEP;
        for (int b = 0; b < bins; b++) {
            // The smallest power kept is far below the quietest cell.
            float p = std::max(fft.power(b), 1e-30f);
            float cell = fast_log2(p) * per_log2 + cell_offset;
            // Adding 0.5 rounds to the nearest cell. The clamp comes before the cast because
            // converting an out-of-range float to an integer is undefined.
            cells[b] = static_cast<uint8_t>(std::clamp(cell + 0.5f, 0.0f, 255.0f));
        }
    }
};

template <typename Sample, typename Convert>
void columns(const Sample* samples, int64_t count, int first, int last, Convert convert, Spectrogram& out) {
    FftWork work(out.window);
    const int n = out.window;
    const int half = n / 2;
    const float* hann = work.hann.data();
    float* in = work.in;
    for (int c = first; c < last; c++) {
        // With hop 40 and window 256, column 0 starts at 20 - 128 = -108, so its first 108 inputs
        // are zero.
        int64_t start = static_cast<int64_t>(c) * out.hop + out.hop / 2 - half;
        // A window wholly inside the sound needs no bounds test per sample.
        if (start >= 0 && start + n <= count) {
            const Sample* from = samples + start;
            for (int i = 0; i < n; i++) in[i] = convert(from[i]) * hann[i];
        } else {
            for (int i = 0; i < n; i++) {
                int64_t at = start + i;
                in[i] = (at >= 0 && at < count) ? convert(samples[at]) * hann[i] : 0.0f;
            }
        }
        work.transform(out.cells.data() + static_cast<size_t>(c) * static_cast<size_t>(out.bins), out.bins);
    }
}

void shape(int64_t count, int rate, int hop, Spectrogram& out) {
    out.rate = rate;
    out.window = spectrogram_window(rate);
    out.hop = std::max(1, hop);
    out.bins = out.window / 2 + 1;
    out.columns = static_cast<int>((count + out.hop - 1) / out.hop);
    out.cells.assign(static_cast<size_t>(out.columns) * static_cast<size_t>(out.bins), 0);
}

// Maps 0 to -1, 128 to 0 and 255 to 127/128.
inline float from_u8(uint8_t s) { return static_cast<float>(static_cast<int>(s) - 128) * (1.0f / 128.0f); }
constexpr auto from_u8_inline = [](uint8_t s) { return from_u8(s); };

}  // namespace

// Clearing the lowest bit rounds down to even: 8000 gives 256, 22050 gives 705 and then 704.
int spectrogram_window(int rate) { return std::max(16, (rate * 32 / 1000) & ~1); }

void compute_spectrogram(const float* samples, int64_t count, int rate, int hop, Spectrogram& out) {
    shape(count, rate, hop, out);
    columns(samples, count, 0, out.columns, [](float s) { return s; }, out);
}

void compute_spectrogram_u8(const uint8_t* samples, int64_t count, int rate, int hop, Spectrogram& out) {
    shape(count, rate, hop, out);
    columns(samples, count, 0, out.columns, from_u8_inline, out);
}

// Takes window, hop and bins from `out`, so it must have been computed before at the same rate.
void update_spectrogram_u8(const uint8_t* samples, int64_t count, int64_t first, int64_t last, Spectrogram& out) {
    int needed = static_cast<int>((count + out.hop - 1) / out.hop);
    if (needed != out.columns) {
        out.columns = needed;
        // Cells lie column after column, so with `bins` unchanged a resize keeps the existing
        // columns in place.
        out.cells.resize(static_cast<size_t>(needed) * static_cast<size_t>(out.bins), 0);
    }
    const int half = out.window / 2;
    // Column c reads [c * hop + hop / 2 - half, + window).
    int64_t lo = (first - out.window + half - out.hop / 2) / out.hop;
    // With window 256 and hop 40, samples [1000, 1200) give columns [21, 33). Column 32 starts at
    // 1172 and is touched, column 33 at 1212 is not; column 21 ends at 988 and is one to spare.
    int64_t hi = (last + half - out.hop / 2) / out.hop + 1;
    int from = static_cast<int>(std::clamp<int64_t>(lo, 0, out.columns));
    int to = static_cast<int>(std::clamp<int64_t>(hi, 0, out.columns));
    columns(samples, count, from, to, from_u8_inline, out);
}
