// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/decimal_box.h"

// Turns a typed point or comma into the locale's own separator before the base class checks or
// converts the text.
QString DecimalBox::normalized(const QString& text) const {
    const QString point = locale().decimalPoint();
    QString out = text;
    for (QChar& c : out)
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) c = point.at(0);
    return out;
}

QValidator::State DecimalBox::validate(QString& text, int& pos) const {
    QString n = normalized(text);
    QValidator::State state = QDoubleSpinBox::validate(n, pos);
    // Text the base class finds invalid is handed back as typed.
    if (state != QValidator::Invalid) text = n;
    return state;
}

double DecimalBox::valueFromText(const QString& text) const { return QDoubleSpinBox::valueFromText(normalized(text)); }
