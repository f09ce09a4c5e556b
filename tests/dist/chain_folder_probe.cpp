// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the folder where the editor's file chooser opens first, for a program at this
// program's place started in the current directory.
#include <cstdio>

#include "chain/chain_files.h"

int main() {
    default_chain_folder();
    std::puts(chain_folder);
    return 0;
}
