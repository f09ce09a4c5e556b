// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop as the editor's shell.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>

#include <string>

#include "desktop/desktop.h"
#include "desktop/desktop_window.h"
#include "desktop/menus.h"
#include "desktop/model_marks.h"
#include "desktop/recording_dialogs.h"
#include "desktop/recent_files.h"
#include "desktop/settings.h"
#include "desktop/sound_view_editor.h"
#include "desktop/window_keys.h"
#include "desktop/window_polish.h"
#include "desktop/word_picker.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/list_box.h"
#include "editor/editor_shell.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"
#include "editor/playback_controls.h"
#include "editor/document.h"

namespace {

class DesktopShell final : public EditorShell {
  public:
    QWidget* window() const { return m_window; }

    void window_opened(HWND dialog) override {
        m_window = dialogOf(dialog);
        if (!m_window) return;
        build_menu_bar(m_window);
        polish_window(m_window);
        sound_view_attach(m_window);
        model_marks_attach(m_window, sound_view());
        window_keys_attach(m_window);
    }

    void state_changed() override {
        if (!m_window) return;
        // Another document (opened, made, or none): the recording compared with the last
        // one is not this one's.
        std::string document = document_is_open() ? (document_untitled() ? "untitled:" : "file:") +
                                                        std::string(document_path()) + "|" + document_name()
                                                  : std::string();
        if (document != m_document) {
            m_document = document;
            sound_view_drop_compare();
        }
        refresh_menu_items();
        polish_refresh(m_window);
        model_marks_follow();  // the playback model may have changed
    }

    void tick() override {
        if (!m_window) return;
        // The line being played is marked, and followed while it moves.
        if (auto* list = qobject_cast<ListBox*>(reinterpret_cast<QWidget*>(list_box))) {
            int line = sounding_line();
            if (line != list->markedRow()) {
                list->setMarkedRow(line);
                if (line >= 0 && line < list->model()->rowCount()) list->scrollTo(list->model()->index(line, 0));
            }
        }
        // The play item reads "Arrêter" while sound plays; Modify needs a frame line.
        bool active = playback_active();
        if (active != m_active || list_selection != m_selection) {
            m_active = active;
            m_selection = list_selection;
            refresh_menu_items();
        }
    }

    // state_changed builds the same key when the same file is opened again and would keep the
    // compared recording, so it is dropped here.
    void file_opened(const char* path) override {
        add_recent_file(QFile::decodeName(path));
        sound_view_drop_compare();  // the same file opened again is a new document too
    }

    // A key that was never stored gives an empty string.
    std::string setting(const char* key) override {
        return desktop_settings().value(QString::fromLatin1(key)).toString().toStdString();
    }

    void set_setting(const char* key, const std::string& value) override {
        desktop_settings().setValue(QString::fromLatin1(key), QString::fromStdString(value));
    }

    void status_note(const std::string& text) override { model_marks_note(QString::fromStdString(text)); }

    int pick_word(const Vocabulary& vocabulary) override { return pick_word_dialog(vocabulary, m_window); }

    void import_recording(const char* path, uint64_t answered) override {
        QDialog* dialog = open_import_dialog(answered);
        if (auto* field = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("path")) : nullptr)
            field->setText(QFile::decodeName(path));
    }

  private:
    QPointer<QWidget> m_window;  // the dialog the shell is built around
    std::string m_document;
    bool m_active = false;
    int m_selection = -1;
};

DesktopShell shell;

}  // namespace

// The shell is a static object, so the pointer handed over does not dangle while the editor runs.
void desktop_install() { editor_shell_install(&shell); }

QWidget* desktop_window() { return shell.window(); }
