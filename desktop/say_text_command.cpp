// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/say_text_command.h"

#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "desktop/desktop_window.h"
#include "desktop/say_text_dialog.h"
#include "formats/frame_stream.h"
#include "platform/cp1252.h"
#include "tts/word_list.h"
#include "editor/document.h"
#include "editor/file_commands.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"

namespace {

// Puts spoken frames into the document, as a new one or merged into the open chain. The dialog
// supplies the frames; the full list is built and encoded before the document is touched, so a
// chain that is too long changes nothing.
constexpr size_t FRAMES_MAX = 65536;

}  // namespace

bool say_frames_into_document(const std::vector<LpcFrame>& frames, bool append, const std::string& name) {
    const ChipId chip = document_chip();
    std::vector<LpcFrame> all;
    if (append && document_is_open()) {
        const int count = frame_table.frame_count;
        const int after = list_selection >= 0 && list_selection < count ? list_selection + 1 : count;
        for (int i = 0; i < count; i++) {
            if (i == after) all.insert(all.end(), frames.begin(), frames.end());
            LpcFrame f;
            frame_read_row(frame_table.rows[i].text, f);
            all.push_back(f);
        }
        if (after == count) all.insert(all.end(), frames.begin(), frames.end());
    } else {
        append = false;
        all = frames;
    }
    // A chain holds at most 65,536 frames as well as 65,536 bytes.
    int dropped = all.size() > FRAMES_MAX ? static_cast<int>(all.size() - FRAMES_MAX) : 0;
    const std::vector<uint8_t> bytes = dropped > 0 ? std::vector<uint8_t>() : chain_frames_write(all, &dropped, chip);
    if (dropped > 0) {
        show_count_error(CP1252("Le texte dit ne tiendrait pas dans une chaîne de 65536 octets : %d trames de trop."),
                         dropped);
        return false;
    }
    const int length = static_cast<int>(bytes.size());
    // A new document takes the place of the open one: unsaved changes are asked about first.
    if (!append && !confirm_discard()) return false;
    return append ? document_replace_bytes(bytes.data(), length)
                  : document_open_untitled(bytes.data(), length, name.c_str());
}

void say_text_command() {
    SayTextDialog dialog(document_chip(), document_is_open(), desktop_window());
    // Accepted comes after a successful encoding, so frames() is complete from here on.
    if (dialog.exec() != QDialog::Accepted) return;
    say_frames_into_document(dialog.frames(), dialog.appendAfterSelection(), word_name(dialog.text()) + ".lpc");
    editor_refresh();
}
