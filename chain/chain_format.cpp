#include "chain/chain_format.h"

LpcFrame lpc_frame;
ChainBuffer chain_buffer;
char chain_path[CHAIN_PATH_SIZE];

int frame_bit_length(const LpcFrame& frame) {
    if (frame.energy == SILENCE_ENERGY) return 4;
    if (frame.repeat != 0) return 11;
    if (frame.pitch == 0) return 29;
    return 50;
}
