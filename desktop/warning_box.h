// A warning the desktop's dialogs give, through the window services' message box (so that
// tests answer it as they answer the dialog's own).
#pragma once

#include <QString>

#include "platform/cp1252.h"
#include "platform/window_services.h"
#include "editor/main_window.h"

inline void warning_box(const QString& title, const QString& text) {
    MessageBoxA(main_dialog, utf8_to_cp1252(text.toStdString()).c_str(), utf8_to_cp1252(title.toStdString()).c_str(),
                MB_OK | MB_ICONWARNING);
}
