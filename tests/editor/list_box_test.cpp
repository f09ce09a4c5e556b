// SPDX-License-Identifier: GPL-3.0-or-later
// The list box's lines under LB_DELETESTRING and LB_INSERTSTRING: a line deleted and at
// once inserted again at its place keeps its row and takes the new text; any other next
// step deletes it.
#include <QAbstractItemModel>
#include <QListView>

#include <functional>
#include <string>
#include <vector>

#include "platform/qt/dialog_window.h"
#include "tests/editor/editor_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Without a text the last parameter is 0, which suits the messages that take only a line or
// nothing.
LRESULT send(UINT message, int line, const char* text = nullptr) {
    return SendMessageA(list_box, message, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text));
}

// Fills the dialog's own list box with plain lines and watches the Qt model behind it, to tell a
// row that was kept from one that was removed and inserted anew.
class ListBoxLines : public Editor {
  protected:
    void fill(const Lines& lines) {
        SendMessageA(list_box, LB_RESETCONTENT, 0, 0);
        for (const std::string& l : lines) SendMessageA(list_box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l.c_str()));
        // Lets the event loop run before a test starts counting the model's signals.
        ui_wait(2);
    }
};

TEST_F(ListBoxLines, ALineDeletedAndInsertedAgainAtItsPlaceKeepsItsRow) {
    struct Case {
        const char* name;
        std::function<void()> run;
        Lines after;
        int rows_moved;  // rows the model said were removed or inserted
    };
    // Each case starts from the five lines a to e. A row that is kept gives 0, a delete and a
    // separate insert give 2, and a delete or an insert alone gives 1.
    const Case cases[] = {
        {"same place", [] {
             // The answer is already the count without the line, 4 of 5, although the model has
             // not removed its row.
             EXPECT_EQ(send(LB_DELETESTRING, 2), 4);
             EXPECT_EQ(send(LB_INSERTSTRING, 2, "C"), 2);
         }, {"a", "b", "C", "d", "e"}, 0},
        {"longer text", [] {
             send(LB_DELETESTRING, 4);
             send(LB_INSERTSTRING, 4, "e\xe9t\xe9");
         }, {"a", "b", "c", "d", "e\xe9t\xe9"}, 0},
        {"another place", [] {
             // After the delete the lines are a, c, d, e, so place 3 lies before e and is not the
             // place that was freed.
             send(LB_DELETESTRING, 1);
             send(LB_INSERTSTRING, 3, "X");
         }, {"a", "c", "d", "X", "e"}, 2},
        {"counted between", [] {
             send(LB_DELETESTRING, 0);
             // Asking for the count ends the pairing: the delete is carried out, and the insert at
             // the same place makes a new row.
             EXPECT_EQ(send(LB_GETCOUNT, 0), 4);
             send(LB_INSERTSTRING, 0, "A");
         }, {"A", "b", "c", "d", "e"}, 2},
        {"the event loop between", [] {
             send(LB_DELETESTRING, 3);
             ui_wait(2);
         }, {"a", "b", "c", "e"}, 1},
        {"out of range", [] {
             EXPECT_EQ(send(LB_DELETESTRING, 5), LB_ERR);
             send(LB_INSERTSTRING, 5, "f");
         }, {"a", "b", "c", "d", "e", "f"}, 1},
    };
    auto* view = qobject_cast<QListView*>(widgetOf(list_box));
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill({"a", "b", "c", "d", "e"});
        send(LB_SETCURSEL, 1);
        int moved = 0;
        // Connected after the fill, so its rows are not counted.
        auto removed = QObject::connect(view->model(), &QAbstractItemModel::rowsRemoved, [&] { moved++; });
        auto inserted = QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, [&] { moved++; });
        c.run();
        // A delete still waiting for its insert is carried out here, before the signals are
        // disconnected.
        ui_wait(2);
        QObject::disconnect(removed);
        QObject::disconnect(inserted);
        EXPECT_EQ(lines(), c.after);
        // The model is asked directly as well, so a row left behind would show even if the list
        // box's messages hid it.
        EXPECT_EQ(view->model()->rowCount(), static_cast<int>(c.after.size()));
        EXPECT_EQ(moved, c.rows_moved);
    }
    // The selected line deleted is no longer selected, even when it comes back.
    fill({"a", "b", "c"});
    send(LB_SETCURSEL, 1);
    // Same line deleted and inserted as in the first case, but the selection is not carried over
    // to the new text.
    send(LB_DELETESTRING, 1);
    send(LB_INSERTSTRING, 1, "B");
    EXPECT_EQ(send(LB_GETCURSEL, 0), LB_ERR);
}

}  // namespace
