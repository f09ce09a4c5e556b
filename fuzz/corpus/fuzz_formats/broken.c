/* Two arrays a reader cannot take as bytes: a malformed number, and 300. */
const uint8_t w[] = {
 0x01,
 0x1G,
};
char b[] = {1, 300};
