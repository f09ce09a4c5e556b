// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm: the chain editor.
#include "desktop/desktop.h"
#include "editor/command_line.h"

int main(int argc, char** argv) {
    desktop_install();
    return brantholm_run(argc, argv);
}
