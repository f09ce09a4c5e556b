// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/word_picker.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "formats/frame_stream.h"
#include "editor/format_files.h"

namespace {

// Lets the user pick one chain of a vocabulary from a modal table, with a preview button on each
// row. Row numbers equal indices in vocabulary.chains throughout: the filter hides rows and never
// removes or reorders them, so the current row can be returned as the word's index. The preview
// buttons hold a reference to the vocabulary, which must outlive the call.
QTableWidgetItem* cell(const QString& text, bool number) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

// The dialog is on the stack and owns its widgets, so returning destroys them all. Gives -1 for a
// cancel, for an empty vocabulary and when the filter leaves no word.
int pick_word_dialog(const Vocabulary& vocabulary, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("word_picker"));
    dialog.setWindowTitle(QStringLiteral("Choisir un mot"));
    auto* layout = new QVBoxLayout(&dialog);
    const int count = static_cast<int>(vocabulary.chains.size());
    layout->addWidget(new QLabel(QString::fromUtf8("Ce fichier contient %1 mots. Lequel ouvrir ?").arg(count)));

    auto* table = new QTableWidget(count, 4, &dialog);
    table->setObjectName(QStringLiteral("words"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Mot"), QStringLiteral("Octets"), QString::fromUtf8("Durée (s)"), QString()});
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < count; row++) {
        const NamedChain& chain = vocabulary.chains[static_cast<size_t>(row)];
        ChainSummary summary = chain_summary(chain.bytes, vocabulary.chip);
        // A block of shared data shows every name and key that speaks it.
        QString name = QString::fromStdString(chain.name);
        // A chain "A" with aliases "B" and "C" shows as "A (B, C)". The filter searches this same
        // text, so typing an alias finds the row too.
        if (!chain.aliases.empty()) {
            QStringList others;
            for (const std::string& a : chain.aliases) others << QString::fromStdString(a);
            name += QStringLiteral(" (") + others.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        table->setItem(row, 0, cell(name, false));
        table->setItem(row, 1, cell(QString::number(chain.bytes.size()), true));
        table->setItem(row, 2, cell(QString::number(summary.seconds_8000, 'f', 3), true));
        auto* play = new QPushButton(QStringLiteral("Jouer"), table);
        play->setObjectName(QStringLiteral("play_%1").arg(row));
        // Push buttons in a dialog are auto-default unless told otherwise; a focused play button
        // would then take Enter, which is meant for "Ouvrir".
        play->setAutoDefault(false);
        // Selects the row before playing, so the word last heard is also the one "Ouvrir" would
        // take.
        QObject::connect(play, &QPushButton::clicked, play, [&vocabulary, row, table] {
            table->selectRow(row);
            play_word_preview(vocabulary.chains[static_cast<size_t>(row)].bytes);
        });
        table->setCellWidget(row, 3, play);
    }
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; c++) table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    table->selectRow(0);
    // Words whose name holds the text typed, in any case; the first of them selected.
    auto* filter = new QLineEdit(&dialog);
    filter->setObjectName(QStringLiteral("filter"));
    filter->setPlaceholderText(QStringLiteral("Filtrer les mots"));
    filter->setClearButtonEnabled(true);
    // Spaces around the typed text are ignored, and an empty filter matches every row. If only
    // rows 2 and 5 match, the others are hidden and row 2 becomes selected, even when row 5 was
    // selected before.
    QObject::connect(filter, &QLineEdit::textChanged, table, [table, count](const QString& text) {
        int first = -1;
        for (int row = 0; row < count; row++) {
            bool shown = table->item(row, 0)->text().contains(text.trimmed(), Qt::CaseInsensitive);
            table->setRowHidden(row, !shown);
            if (shown && first < 0) first = row;
        }
        if (first >= 0) table->selectRow(first);
        else table->clearSelection();
    });
    layout->addWidget(filter);
    layout->addWidget(table);

    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* open = buttons->addButton(QStringLiteral("Ouvrir"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("open"));
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
    open->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double click accepts like "Ouvrir"; its first press has already made that row the current
    // one.
    QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(460, 420);

    if (dialog.exec() != QDialog::Accepted) return -1;
    int row = table->currentRow();
    // clearSelection() leaves the table's current row in place, so currentRow() alone could still
    // name a word the filter has hidden.
    if (table->selectionModel()->selectedRows().isEmpty()) return -1;  // the filter left no word
    // An index is returned only for a row that exists and is still shown.
    return row >= 0 && row < count && !table->isRowHidden(row) ? row : -1;
}
