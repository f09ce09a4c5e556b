#include "formats/frame_stream.h"

#include <cstdio>

#include "chain/chain_codec.h"

namespace {

class BitReader {
  public:
    BitReader(const uint8_t* bytes, int length) : m_bytes(bytes), m_length(length) {}
    int read(int n) {
        int value = 0;
        for (int i = 0; i < n; i++) {
            int64_t byte = m_bit >> 3;
            int b = byte < m_length ? m_bytes[byte] : 0xFF;
            value = (value << 1) | ((b >> (m_bit & 7)) & 1);
            m_bit++;
        }
        return value;
    }
    int64_t bit() const { return m_bit; }

  private:
    const uint8_t* m_bytes;
    int m_length;
    int64_t m_bit = 0;
};

class BitWriter {
  public:
    void write(int value, int n) {
        for (int bit = n - 1; bit >= 0; bit--) {
            if ((value >> bit) & 1) m_bytes[m_bits >> 3] |= static_cast<uint8_t>(1u << (m_bits & 7));
            m_bits++;
            if ((m_bits & 7) == 0) m_bytes.push_back(0);
        }
    }
    // Only the bytes whose next bit has arrived are stored: floor((N - 1) / 8).
    std::vector<uint8_t> finish() {
        m_bytes.resize(static_cast<size_t>((m_bits - 1) / 8));
        return std::move(m_bytes);
    }

  private:
    std::vector<uint8_t> m_bytes = std::vector<uint8_t>(1, 0);
    int64_t m_bits = 0;
};

}  // namespace

ChainFrames chain_frames_read(const uint8_t* bytes, int length, ChipId chip) {
    const int pitch_bits = chip_layout(chip).pitch_bits;
    ChainFrames out;
    BitReader r(bytes, length);
    while (out.frames.size() < static_cast<size_t>(CHAIN_CAPACITY)) {
        LpcFrame f{};
        f.energy = r.read(4);
        if (f.energy == STOP_ENERGY) {
            out.stopped = true;
            break;
        }
        if (f.energy != 0) {
            f.repeat = r.read(1);
            f.pitch = r.read(pitch_bits);
            if (f.repeat == 0) {
                for (int i = 1; i <= 4; i++) f.k[i] = r.read(K_BITS[i]);
                if (f.pitch != 0)
                    for (int i = 5; i <= 10; i++) f.k[i] = r.read(K_BITS[i]);
            }
        }
        out.frames.push_back(f);
    }
    out.stop_end_bit = r.bit();
    return out;
}

std::vector<uint8_t> chain_frames_write(const std::vector<LpcFrame>& frames, int* dropped, ChipId chip) {
    const int pitch_bits = chip_layout(chip).pitch_bits;
    BitWriter w;
    int64_t bits = 0;
    int left_out = 0;
    for (size_t i = 0; i < frames.size(); i++) {
        const LpcFrame& f = frames[i];
        int length = frame_bit_length(f, chip);
        if (bits + length > CHAIN_FRAME_BITS_MAX) {
            left_out = static_cast<int>(frames.size() - i);
            break;
        }
        bits += length;
        w.write(f.energy, 4);
        if (f.energy == 0) continue;
        w.write(f.repeat, 1);
        w.write(f.pitch, pitch_bits);
        if (f.repeat != 0) continue;
        for (int k = 1; k <= 4; k++) w.write(f.k[k], K_BITS[k]);
        if (f.pitch == 0) continue;
        for (int k = 5; k <= 10; k++) w.write(f.k[k], K_BITS[k]);
    }
    w.write(CHAIN_ENDING, CHAIN_ENDING_BITS);
    if (dropped) *dropped = left_out;
    return w.finish();
}

ChainSummary chain_summary(const std::vector<uint8_t>& bytes, ChipId chip) {
    ChainFrames read = chain_frames_read(bytes, chip);
    ChainSummary s;
    s.frames = static_cast<int>(read.frames.size());
    s.seconds_8000 = (s.frames + 1) * 200.0 / 8000.0;
    int64_t length = static_cast<int64_t>(bytes.size());
    s.stop_inside = read.stopped && read.stop_end_bit <= length * 8;
    if (s.stop_inside) s.bytes_after_stop = static_cast<int>(length - (read.stop_end_bit + 7) / 8);
    return s;
}

bool chain_ends_cleanly(const std::vector<uint8_t>& bytes, ChipId chip) {
    ChainSummary s = chain_summary(bytes, chip);
    return s.stop_inside && s.bytes_after_stop <= 2;
}

std::vector<uint8_t> bytes_bit_reversed(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out(bytes.size());
    for (size_t i = 0; i < bytes.size(); i++) {
        unsigned b = bytes[i], r = 0;
        for (int bit = 0; bit < 8; bit++) r |= ((b >> bit) & 1u) << (7 - bit);
        out[i] = static_cast<uint8_t>(r);
    }
    return out;
}

bool chain_looks_bit_reversed(const std::vector<uint8_t>& bytes, ChipId chip) {
    return !bytes.empty() && !chain_ends_cleanly(bytes, chip) && chain_ends_cleanly(bytes_bit_reversed(bytes), chip);
}

std::string frame_row_text(int index, const LpcFrame& f) {
    char row[128];
    // The frame number widens into the blanks before the energy, which stays at column 8.
    int n = std::snprintf(row, sizeof row, " %03i", index + 1);
    std::string text(row, static_cast<size_t>(n));
    if (text.size() < 8) text.append(8 - text.size(), ' ');
    auto field = [&](const char* format, int value) {
        int m = std::snprintf(row, sizeof row, format, value);
        text.append(row, static_cast<size_t>(m));
    };
    field("%02i     ", f.energy);
    if (f.energy == 0) return text + "_    <>    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>";
    text += f.repeat != 0 ? "1" : "_";
    field("    %02i  ", f.pitch);
    if (f.repeat == 1) return text + "  <>  <>  <>  <>  <>  <>  <>  <>  <>  <>";
    for (int k = 1; k <= 4; k++) field("  %02i", f.k[k]);
    if (f.pitch == 0) return text + "  <>  <>  <>  <>  <>  <>";
    for (int k = 5; k <= 10; k++) field("  %02i", f.k[k]);
    return text;
}
