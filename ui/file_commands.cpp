/*
 * Runs the file commands by handing the work to the chain functions and then updating what the
 * window shows. Load and Append refresh the list before the selection fields. Append can back out,
 * so it records the chain's state before it reads the file.
 */
#include "ui/file_commands.h"

#include <cstdio>
#include <string>

#include "chain/chain_codec.h"
#include "chain/chain_files.h"
#include "chain/frame_table.h"
#include "platform/cp1252.h"
#include "platform/window_services.h"
#include "ui/bh5220.h"
#include "ui/frame_list.h"
#include "ui/main_window.h"

void show_chain_path() { SetDlgItemTextA(main_dialog, ID_PATH, utf8_to_cp1252(chain_path).c_str()); }

void browse_command() {
    chain_path[0] = '\0';
    choose_chain_file();
    show_chain_path();
}

void load_command() {
    chain_load();
    chain_parse_all();
    list_refresh();
    selection_sync();
}

void append_command() {
    // These four values must be taken before chain_append_file; they are what the overflow branch
    // puts back.
    int32_t old_count = frame_table.frame_count;
    int32_t old_length = chain_buffer.chain_length;
    int32_t old_offset = append_offset;
    int32_t old_pos = chain_cursor.chain_pos;
    if (chain_append_file()) {
        chain_parse_appended();
        int over = chain_rows_overflow();
        if (over > 0) {
            // The joined chain would not fit: the chain stays as it was.
            frame_table.frame_count = old_count;
            // The stop row is formatted again at the old count, where the appended frames had been
            // listed.
            chain_format_stop_row(old_count);
            chain_buffer.chain_length = old_length;
            append_offset = old_offset;
            chain_cursor.chain_pos = old_pos;
            show_count_error(CP1252("Les deux chaînes ne tiennent pas ensemble dans 65536 octets : %d "
                                    "trames de trop.\nRien n'a été ajouté."),
                             over);
            return;
        }
    }
    // Also reached when no file was appended.
    chain_encode_all();
    list_refresh();
    selection_sync();
}

void save_command() {
    choose_chain_file();
    show_chain_path();
    chain_save();
}
