// brantholm: the chain editor.
#include "ui/main_window.h"

int main() { return brantholm_main(); }
