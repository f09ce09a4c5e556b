// SPDX-License-Identifier: GPL-3.0-or-later
// An empty program. Linked with every object of one library (whole archive) and nothing
// but what that library's target names, it builds only when the target names everything
// the library's code calls.
int main() {
    return 0;
}
