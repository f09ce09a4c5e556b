// SPDX-License-Identifier: GPL-3.0-or-later
// A warning the desktop's dialogs give, through the window services' message box (so that
// tests answer it as they answer the dialog's own).
#pragma once

#include <QString>

#include "platform/cp1252.h"
#include "platform/system_reason.h"
#include "platform/window_services.h"
#include "editor/main_window.h"

inline void warning_box(const QString& title, const QString& text) {
    MessageBoxA(main_dialog, utf8_to_cp1252(text.toStdString()).c_str(), utf8_to_cp1252(title.toStdString()).c_str(),
                MB_OK | MB_ICONWARNING);
}

// A reason the lower layers give (Windows-1252, as every text of the program; the system's
// own in English), as the desktop's boxes show it: decoded, the system's reasons in French.
inline QString reason_text(const std::string& cp1252) {
    return QString::fromStdString(french_system_reasons(cp1252_to_utf8(cp1252)));
}
