// brantholm: the chain editor.
#include "desktop/sound_view_editor.h"
#include "ui/main_window.h"

int main() {
    sound_view_install();
    return brantholm_main();
}
