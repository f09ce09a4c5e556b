// Signed and unsigned arrays with macro and computed sizes, comments, a cast and octal.
#define N 3
const int8_t spA[N] = {
    0x01, -2, // two
#if 0
    0x09,
#endif
    (int8_t)0x03
};
const uint8_t spB[2 * 2] = { 0xa1,0xB2,
  0x3, 04 };
