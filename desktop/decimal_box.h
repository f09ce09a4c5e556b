// SPDX-License-Identifier: GPL-3.0-or-later
// A decimal field that takes both separators: "1,5" and "1.5" are one and a half,
// whatever the system's language.
#pragma once

#include <QDoubleSpinBox>

class DecimalBox final : public QDoubleSpinBox {
  public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;

  private:
    // The text with either separator as the field's own.
    QString normalized(const QString& text) const;
};
