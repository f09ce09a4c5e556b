// SPDX-License-Identifier: GPL-3.0-or-later
// The list box: a single-selection list of text lines over a model with uniform rows.
// Lines are added to the model in batches: the additions of one command become visible
// together, as if each had been drawn in turn, so that tens of thousands of lines fill in
// milliseconds. A line deleted and at once inserted again at the same place (how a line's
// text is changed) is taken as that line's new text, its row kept: changing the text of
// every line of a long list costs what listing it does, not a move of every later line.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>
#include <vector>

#include "platform/window_services.h"

class ListBoxModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void append(QString line) { m_lines.push_back(std::move(line)); }
    // A line put in before line `row` / line `row` taken out, at once (the lines added
    // before are flushed first). False when `row` is out of range.
    bool insert(int row, QString line);
    bool remove(int row);
    // Line `row` takes the Windows-1252 text `text` (written over the line's own characters
    // when it is as long); the views hear of it at the next flush.
    void replace(int row, const char* text);
    int count() const { return static_cast<int>(m_lines.size()); }
    const QString& line(int row) const { return m_lines[static_cast<size_t>(row)]; }
    void clear();
    // Makes the lines added since the last flush rows of the model.
    void flush();
    // The scrollable width asked for; the view scrolls as far as its longest line anyway.
    void setExtent(int pixels) { m_extent = pixels; }
    // A line drawn apart from the others (the frame being played); -1 for none.
    void setMarked(int row);
    int marked() const { return m_marked; }

  private:
    std::vector<QString> m_lines;
    int m_rows = 0;  // lines the views know about
    int m_changedFirst = -1, m_changedLast = -1;  // rows whose text changed since the last flush
    int m_extent = 0;
    int m_marked = -1;
};

class ListBox final : public QListView {
    Q_OBJECT
  public:
    explicit ListBox(QWidget* parent);
    LRESULT message(UINT message, WPARAM wparam, LPARAM lparam);
    // Lines added and a pending scroll position become visible.
    void flush();
    void setMarkedRow(int row) { m_model->setMarked(row); }
    int markedRow() const { return m_model->marked(); }

  private:
    ListBoxModel* m_model;
    int m_pendingTop = -1;
    bool m_flushQueued = false;
    // A line deleted whose row is kept until the next message: an insert at the same row
    // gives it its new text, anything else deletes it.
    int m_deleted = -1;
    void queueFlush();
    void settleDelete();
};
