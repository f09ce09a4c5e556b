/*
 * Unpacks chain frames bit by bit, where the energy, repeat and pitch fields read first decide
 * which coefficients follow.
 */
#include "synth/chain_frames.h"

#include "chain/chain_format.h"

int ChainFrameReader::read_bits(int n) {
    int value = 0;
    for (int i = 0; i < n; i++) {
        if (count == 0) {
            shift = pos < length ? bytes[pos] : 0xFF;
            pos++;
        }
        // Bits leave each byte lowest first but fill the value from the top: 0x0C read as two
        // 4-bit fields gives 3, then 0.
        value = (value << 1) | (shift & 1);
        shift >>= 1;
        count = (count + 1) % 8;
    }
    return value;
}

int ChainFrameReader::next_frame(int& repeat, int& pitch, int* k) {
    int energy = read_bits(4);
    repeat = 1;
    pitch = 0;
    for (int i = 0; i <= 10; i++) k[i] = 0;
    if (energy >= 1 && energy <= 14) {
        repeat = read_bits(1);
        pitch = read_bits(pitch_bits);
        if (repeat == 0) {
            for (int i = 1; i <= 4; i++) k[i] = read_bits(K_BITS[i]);
            // An unvoiced frame carries only k1..k4; the others keep the zeros set above.
            if (pitch != 0)
                for (int i = 5; i <= 10; i++) k[i] = read_bits(K_BITS[i]);
        }
    }
    return energy;
}
