HELLO = [161, 8, 0x8e]
w = bytes((1, 2,))
