// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/list_box.h"

#include <QBrush>
#include <QColor>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstring>

#include "platform/qt/qt_text.h"

// Answers list box messages with a Qt list view, putting off work on the view so that a burst of
// changes is shown in one go. The model may hold more lines than the rows it has announced, and it
// gathers replaced rows into one range; a flush announces both. The box queues that flush for the
// next pass of the event loop, or runs it at once when a message needs the view up to date. A
// deleted line also waits, so that an insertion at the same row can become a plain replacement.
int ListBoxModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows) return {};
    if (role == Qt::DisplayRole) return m_lines[static_cast<size_t>(index.row())];
    if (index.row() == m_marked) {
        if (role == Qt::BackgroundRole) return QBrush(QColor(255, 214, 102));
        if (role == Qt::ForegroundRole) return QBrush(Qt::black);
    }
    return {};
}

void ListBoxModel::setMarked(int row) {
    if (row == m_marked) return;
    // Both rows need repainting, and m_marked changes before the signals because a view may ask
    // for the colours while handling them.
    int before = m_marked;
    m_marked = row;
    if (before >= 0 && before < m_rows) emit dataChanged(index(before), index(before));
    if (row >= 0 && row < m_rows) emit dataChanged(index(row), index(row));
}

void ListBoxModel::clear() {
    beginResetModel();
    m_marked = -1;
    m_lines.clear();
    m_rows = 0;
    endResetModel();
}

void ListBoxModel::replace(int row, const char* text) {
    QString& line = m_lines[static_cast<size_t>(row)];
    const auto n = static_cast<qsizetype>(std::strlen(text));
    // One byte makes one character, so equal lengths let the text be overwritten in place instead
    // of building a new string.
    if (line.size() == n) {
        QChar* out = line.data();
        for (qsizetype i = 0; i < n; i++) out[i] = QChar(static_cast<char16_t>(cp1252_char(static_cast<unsigned char>(text[i]))));
    } else {
        line = fromCp1252(text);
    }
    // A row not yet announced needs no change signal; the view will read its present text once it
    // is inserted.
    if (row >= m_rows) return;
    // One range covers all the changes: rows 3 and 9 give 3..9, with the rows between repainted as
    // well.
    m_changedFirst = m_changedFirst < 0 ? row : std::min(m_changedFirst, row);
    m_changedLast = std::max(m_changedLast, row);
}

bool ListBoxModel::insert(int row, QString line) {
    // Waiting changes are numbered by the present rows, so they go out before the numbering
    // shifts. It also makes the announced rows match the stored lines.
    flush();
    if (row < 0 || row > m_rows) return false;
    beginInsertRows({}, row, row);
    m_lines.insert(m_lines.begin() + row, std::move(line));
    m_rows++;
    // The mark follows its line: with row 4 marked, an insertion at 2 or at 4 moves it to 5.
    if (m_marked >= row) m_marked++;
    endInsertRows();
    return true;
}

bool ListBoxModel::remove(int row) {
    flush();
    if (row < 0 || row >= m_rows) return false;
    beginRemoveRows({}, row, row);
    m_lines.erase(m_lines.begin() + row);
    m_rows--;
    if (m_marked == row) m_marked = -1;
    else if (m_marked > row) m_marked--;
    endRemoveRows();
    return true;
}

void ListBoxModel::flush() {
    if (m_changedFirst >= 0) {
        // The end is held to the rows that exist, and a range wholly past them sends no signal.
        const int first = m_changedFirst, last = std::min(m_changedLast, m_rows - 1);
        m_changedFirst = m_changedLast = -1;
        if (first <= last) emit dataChanged(index(first), index(last));
    }
    // Announces the lines added since the last flush: with 10 rows and 13 lines, rows 10..12 are
    // inserted.
    int total = count();
    if (total == m_rows) return;
    beginInsertRows({}, m_rows, total - 1);
    m_rows = total;
    endInsertRows();
}

ListBox::ListBox(QWidget* parent) : QListView(parent), m_model(new ListBoxModel(this)) {
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
}

void ListBox::queueFlush() {
    // One timer serves all the requests made before it fires.
    if (m_flushQueued) return;
    m_flushQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before flushing, so a request made during the flush gets a timer of its own.
        m_flushQueued = false;
        flush();
    });
}

void ListBox::settleDelete() {
    if (m_deleted < 0) return;
    const int row = m_deleted;
    // Forgotten before the removal, whose signals could lead back here and remove a second line.
    m_deleted = -1;
    m_model->remove(row);
}

void ListBox::flush() {
    // The order matters: the deletion goes first, then the added lines become rows, and the scroll
    // comes last because its target may be one of those.
    settleDelete();
    m_model->flush();
    if (m_pendingTop >= 0 && m_pendingTop < m_model->rowCount()) {
        scrollTo(m_model->index(m_pendingTop), QAbstractItemView::PositionAtTop);
    }
    m_pendingTop = -1;
}

LRESULT ListBox::message(UINT message, WPARAM wparam, LPARAM lparam) {
    // A waiting deletion survives just one message, the insertion at its own row. Before others it
    // is carried out, so that they see the right count and numbering.
    if (m_deleted >= 0 && !(message == LB_INSERTSTRING && static_cast<int>(wparam) == m_deleted)) settleDelete();
    switch (message) {
    case LB_ADDSTRING:
        m_model->append(fromCp1252(reinterpret_cast<const char*>(lparam)));
        queueFlush();
        return m_model->count() - 1;
    case LB_INSERTSTRING: {
        int row = static_cast<int>(wparam);
        // Without the test for row >= 0, an insertion at -1 (the end) would match m_deleted when
        // it is -1, meaning no deletion waits.
        if (row >= 0 && row == m_deleted) {
            // The line deleted comes back with another text: its row stays where it is.
            m_deleted = -1;
            m_model->replace(row, reinterpret_cast<const char*>(lparam));
            queueFlush();
            return row;
        }
        flush();
        if (row == -1) row = m_model->count();
        return m_model->insert(row, fromCp1252(reinterpret_cast<const char*>(lparam))) ? row : LB_ERR;
    }
    case LB_DELETESTRING: {
        // The row is checked against rowCount, so lines still waiting must become rows first.
        flush();
        const int row = static_cast<int>(wparam);
        if (row < 0 || row >= m_model->rowCount()) return LB_ERR;
        // A selected line that goes is no longer selected.
        if (selectionModel()->isRowSelected(row, {})) selectionModel()->clear();
        m_deleted = row;
        queueFlush();
        // The line is still in the model, hence one less than its count.
        return m_model->count() - 1;
    }
    case LB_GETCOUNT:
        return m_model->count();
    case LB_RESETCONTENT:
        m_pendingTop = -1;
        m_model->clear();
        return 0;
    case LB_SETTOPINDEX:
        if (static_cast<int>(wparam) >= m_model->count()) return LB_ERR;
        // Kept for the flush, as the line may not be a row of the view yet.
        m_pendingTop = static_cast<int>(wparam);
        queueFlush();
        return 0;
    case LB_GETTOPINDEX: {
        // The answer is read from the view's layout, so added lines and a waiting scroll must be
        // applied first.
        flush();
        QModelIndex top = indexAt(QPoint(1, 1));
        return top.isValid() ? top.row() : 0;
    }
    case LB_SETCURSEL: {
        flush();
        int row = static_cast<int>(wparam);
        if (row < 0 || row >= m_model->rowCount()) {
            selectionModel()->clear();
            return row == -1 ? 0 : LB_ERR;
        }
        QModelIndex index = m_model->index(row);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
        return row;
    }
    case LB_GETCURSEL: {
        QModelIndexList selected = selectionModel()->selectedIndexes();
        return selected.isEmpty() ? LB_ERR : selected.first().row();
    }
    case LB_GETTEXTLEN: {
        int row = static_cast<int>(wparam);
        if (row < 0 || row >= m_model->count()) return LB_ERR;
        // Length without the final zero; a caller reading the text needs one byte more.
        return m_model->line(row).size();
    }
    case LB_GETTEXT: {
        int row = static_cast<int>(wparam);
        if (row < 0 || row >= m_model->count()) return LB_ERR;
        QByteArray text = toCp1252(m_model->line(row));
        char* out = reinterpret_cast<char*>(lparam);
        // The extra byte is the zero that QByteArray keeps after its data. No size is passed in,
        // so the caller's buffer must hold the whole text and that zero.
        std::memcpy(out, text.constData(), static_cast<size_t>(text.size()) + 1);
        return text.size();
    }
    case LB_SETHORIZONTALEXTENT:
        m_model->setExtent(static_cast<int>(wparam));
        return 0;
    case WM_PAINT:
        // Drawn with the next pass of the event loop, together with the lines before it.
        queueFlush();
        return 0;
    default:
        return 0;
    }
}
