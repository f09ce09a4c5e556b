// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1252 texts of the callers, as Qt strings and back.
#pragma once

#include <cstring>

#include <QByteArray>
#include <QString>

#include "platform/cp1252.h"

inline QString fromCp1252(const char* text) {
    QString out;
    // A null pointer gives an empty string, just as "" does.
    if (!text) return out;
    out.reserve(static_cast<qsizetype>(std::strlen(text)));
    // Read as unsigned, so that bytes from 0x80 up reach cp1252_char as 128..255 and not as
    // negative numbers where char is signed.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        out.append(QChar(static_cast<char16_t>(cp1252_char(*p))));
    return out;
}

inline QByteArray toCp1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) out.append(cp1252_byte(c.unicode()));
    return out;
}
