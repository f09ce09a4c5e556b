// SPDX-License-Identifier: GPL-3.0-or-later
// Supprimer and Dupliquer on a range of frames selected with Shift in the list.
#include <QAbstractItemView>
#include <QLabel>

#include "tests/desktop/sound_view_fixture.h"
#include "editor/document.h"

namespace {

// Each frame's energy, 1 to n, so that the rows tell which frame went where.
std::vector<LpcFrame> numbered(int n) {
    std::vector<LpcFrame> frames;
    for (int i = 1; i <= n; i++) frames.push_back(voiced_frame(i, 20 + i));
    return frames;
}

std::vector<int> energies() {
    std::vector<int> e;
    for (int i = 0; i < frame_table.frame_count; i++) e.push_back(row_read_field(frame_table.rows[i].text, COL_ENERGY));
    return e;
}

}  // namespace

TEST_F(ViewEditor, DeleteAndDuplicateActOnEveryFrameOfTheRangeAsOneStep) {
    struct Case {
        int from, extend;  // the line selected, then Shift+Down (or Up) this many times
        int command;
        std::vector<int> after;
        int selected;  // the list's line afterwards
    };
    const Case cases[] = {
        {2, 2, ID_DELETE, {1, 2, 6, 7, 8}, 2},               // frames 3..5 go
        {7, -2, ID_DELETE, {1, 2, 3, 4, 5}, 4},              // 6..8 up to the last: the new last is selected
        {1, 2, ID_DUPLICATE, {1, 2, 3, 4, 2, 3, 4, 5, 6, 7, 8}, 3},  // a copy of 2..4 after 4; the line stays
        {0, 7, ID_DELETE, {}, 0},                            // every frame
    };
    for (const Case& c : cases) {
        open(numbered(8));
        const std::string before = chain();
        const int undo_before = document_undo_count();
        auto* list = qobject_cast<QAbstractItemView*>(reinterpret_cast<QWidget*>(GetDlgItem(dlg, ID_FRAME_LIST)));
        ASSERT_NE(list, nullptr);
        document_frame_range() = {-1, -1};
        select(c.from);
        list->setFocus();
        for (int i = 0; i < std::abs(c.extend); i++)
            QTest::keyClick(list, c.extend > 0 ? Qt::Key_Down : Qt::Key_Up, Qt::ShiftModifier);
        ui_wait(5);
        ui_click(dlg, c.command);
        ui_wait(5);
        EXPECT_EQ(energies(), c.after) << c.from << " " << c.extend;
        EXPECT_EQ(lines().size(), c.after.size() + 1);
        EXPECT_EQ(lines(), rows_lines()) << c.from << " " << c.extend;
        EXPECT_EQ(SendMessageA(list_box, LB_GETCURSEL, 0, 0), c.selected) << c.from << " " << c.extend;
        EXPECT_EQ(document_undo_count(), undo_before + 1);
        action("edit.undo")->trigger();
        ui_wait(5);
        EXPECT_EQ(chain(), before);
        EXPECT_EQ(energies(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    }
}

TEST_F(ViewEditor, ARangeThatNoLongerFitsWhenDuplicatedIsRefusedAndKept) {
    // About 6 KB of frames: doubling 6000 frames of them passes 65,536 bytes.
    std::vector<LpcFrame> frames;
    for (int i = 0; i < 6000; i++) frames.push_back(voiced_frame(1 + i % 14, 1 + i % 60));
    open(frames);
    const std::string before = chain();
    select(0);
    document_frame_range() = {0, 5999};  // as a drag over the whole view leaves it
    ui_answer_box("OK");
    ui_click(dlg, ID_DUPLICATE);
    ui_wait(5);
    EXPECT_EQ(chain(), before);
    EXPECT_EQ(frame_table.frame_count, 6000);
    EXPECT_EQ(lines().size(), 6001u);
    EXPECT_FALSE(document_can_undo());
}

// Modifier stores what the field rules make of the text typed; the boxes show it at once
// and the status line says what was cut or limited.
TEST_F(ViewEditor, ModifierSaysWhatItMadeOfTheValuesTyped) {
    open(numbered(3));
    auto* status = window()->findChild<QLabel*>(QStringLiteral("model_marks_status"));
    ASSERT_NE(status, nullptr);
    struct Case {
        int box;
        const char* typed;
        const char* shown;  // in the box after Modifier
        const char* said;   // at the start of the status line ("": nothing said)
    };
    const Case cases[] = {
        {ID_ENERGY, "1+3", "01", "« 1+3 » lu comme 1"},
        {ID_ENERGY, "20", "14", "énergie limitée à 14"},
        {ID_ENERGY, "7", "07", ""},
        {ID_PITCH, "99", "63", "pitch limité à 63"},
        {ID_K_BASE + 9, "12", "07", "k9 limité à 7"},
        {ID_K_BASE + 1, "045", "04", "« 045 » lu comme 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        select(1);
        SetDlgItemTextA(dlg, c.box, c.typed);
        ui_click(dlg, ID_MODIFY);
        ui_wait(5);
        EXPECT_EQ(ui_text(dlg, c.box), c.shown);
        const std::string line = status->text().toStdString();
        if (*c.said)
            EXPECT_EQ(line.rfind(c.said, 0), 0u) << line;
        else
            EXPECT_EQ(line.find("lu comme"), std::string::npos) << line;
    }
    // The next change of the document takes the word away.
    ui_click(dlg, ID_ENERGY_UP);
    ui_wait(5);
    EXPECT_EQ(status->text().toStdString().find("limit"), std::string::npos);
}
