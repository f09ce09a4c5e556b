// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of every change to the chain, driven through the dialog's commands.
#include "tests/editor/editor_fixture.h"
#include "editor/document.h"

namespace {

const std::vector<int> K = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};

// A silence, a voiced, a repeated and an unvoiced frame, and a voiced one of energy 14.
std::string mixed() {
    return encoded({make_frame(0, 0, 0), make_frame(5, 0, 30, K), make_frame(6, 1, 22), make_frame(1, 0, 0, {1, 2, 3, 4}),
                    make_frame(14, 0, 63, K)});
}

// What the user sees and what Save would write.
struct Seen {
    std::string bytes;
    std::vector<std::string> lines;
    LRESULT selection;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    out << s.bytes.size() << " bytes, selection " << s.selection;
    for (const std::string& l : s.lines) out << "\n  " << l;
    return out;
}

}  // namespace

class Undo : public Editor {
  protected:
    Seen seen() { return {chain(), lines(), SendMessageA(list_box, LB_GETCURSEL, 0, 0)}; }
    void undo() {
        editor_command(ID_UNDO);
        ui_wait(2);
    }
    void redo() {
        editor_command(ID_REDO);
        ui_wait(2);
    }
};

TEST_F(Undo, EveryEditIsUndoneAndRedoneToTheExactBytesAndRows) {
    std::string extra = put("extra.lpc", encoded({make_frame(7, 0, 12, K), make_frame(3, 1, 40)}));
    struct Case {
        const char* what;
        int line;
        std::function<void()> act;
    } cases[] = {
        {"Modifier", 1,
         [this] {
             ui_click(dlg, ID_FIELD_UP + 4);  // k2
             ui_click(dlg, ID_FIELD_DOWN + 0);
             ui_click(dlg, ID_MODIFY);
         }},
        {"Dupliquer", 2, [this] { ui_click(dlg, ID_DUPLICATE); }},
        {"Supprimer", 3, [this] { ui_click(dlg, ID_DELETE); }},
        {"Energie +1", 1, [this] { ui_click(dlg, ID_ENERGY_UP); }},
        {"Energie -1", 4, [this] { ui_click(dlg, ID_ENERGY_DOWN); }},
        {"Ajouter", 0,
         [this, &extra] {
             browse(extra);
             ui_click(dlg, ID_APPEND);
         }},
        // Rows that no parse gives (the silence frame raised keeps its "<>"), then an edit.
        {"Energie +1 puis Modifier", 4,
         [this] {
             ui_click(dlg, ID_ENERGY_UP);
             undo();
             redo();
             ui_click(dlg, ID_FIELD_UP + 2);
             ui_click(dlg, ID_MODIFY);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(put("a.lpc", mixed()));
        select(c.line);
        Seen before = seen();
        c.act();
        Seen after = seen();
        ASSERT_NE(after.bytes, before.bytes);
        ASSERT_TRUE(document_modified());
        while (document_can_undo()) undo();
        EXPECT_EQ(seen(), before);
        EXPECT_FALSE(document_modified());
        while (document_can_redo()) redo();
        EXPECT_EQ(seen(), after);
        // Loading again starts a fresh history.
        ui_answer_box("Ne pas enregistrer");
        ui_click(dlg, ID_LOAD);
        ui_wait(2);
        EXPECT_FALSE(document_can_undo());
        EXPECT_FALSE(document_can_redo());
        EXPECT_EQ(document_history_bytes(), 0u);
    }
    EXPECT_EQ(lines()[0], " 001    00     _    <>    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>    |");
}

TEST_F(Undo, TwoHundredLevelsComeBackOneByOneAcrossASave) {
    std::string path = put("a.lpc", mixed());
    load(path);
    // Each edit's state before (as the user left it) and after.
    std::vector<Seen> before, after;
    const int saved_after = 99;
    for (int i = 0; i < UNDO_LEVELS; i++) {
        select(i % 5);
        before.push_back(seen());
        ui_click(dlg, i % 3 == 2 ? ID_ENERGY_DOWN : ID_DUPLICATE);
        after.push_back(seen());
        if (i == saved_after) {
            ui_answer_chooser("");
            ui_answer_box("Oui");
            ui_click(dlg, ID_SAVE);
            ASSERT_EQ(slurp(path), after.back().bytes);
            ASSERT_FALSE(document_modified());
        }
    }
    EXPECT_EQ(document_undo_count(), UNDO_LEVELS);
    // About the bytes of every state: the rows all re-parse.
    EXPECT_LT(document_history_bytes(), size_t{UNDO_LEVELS} * (before.back().bytes.size() + 1024));
    for (int i = UNDO_LEVELS - 1; i >= 0; i--) {
        undo();
        ASSERT_EQ(seen(), before[static_cast<size_t>(i)]) << "before edit " << i;
        EXPECT_EQ(document_modified(), i != saved_after + 1) << "before edit " << i;
        EXPECT_EQ(ui_title(dlg).back() == '*', i != saved_after + 1);
    }
    EXPECT_FALSE(document_can_undo());
    EXPECT_EQ(seen().bytes, mixed());
    for (int i = 0; i < UNDO_LEVELS; i++) {
        redo();
        // The state as it was when it was undone: the edit's result, selected where the
        // user had moved before the next edit.
        Seen expected = after[static_cast<size_t>(i)];
        if (i + 1 < UNDO_LEVELS) expected.selection = before[static_cast<size_t>(i) + 1].selection;
        ASSERT_EQ(seen(), expected) << "after edit " << i;
        EXPECT_EQ(document_modified(), i != saved_after) << "after edit " << i;
    }
    // One more edit: the oldest step goes, and the redo history with it.
    ui_click(dlg, ID_DUPLICATE);
    EXPECT_EQ(document_undo_count(), UNDO_LEVELS);
    EXPECT_FALSE(document_can_redo());
}

TEST_F(Undo, TheSelectionAndTheScrollComeBackWithTheState) {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < 400; i++) frames.push_back(make_frame(1 + i % 14, 0, 1 + i % 60, K));
    load(put("long.lpc", encoded(frames)));
    select(350);
    int top = ui_list_top(dlg, ID_FRAME_LIST);
    ASSERT_GT(top, 300);
    ui_click(dlg, ID_DELETE);
    select(2);
    ASSERT_LT(ui_list_top(dlg, ID_FRAME_LIST), 10);
    undo();
    EXPECT_EQ(SendMessageA(list_box, LB_GETCURSEL, 0, 0), 350);
    EXPECT_EQ(ui_list_top(dlg, ID_FRAME_LIST), top);
    EXPECT_EQ(ui_text(dlg, ID_FRAME_NUMBER), "351");
    EXPECT_EQ(lines().size(), 401u);
}

TEST_F(Undo, RefusedEditsLeaveNoStepAndTheTitleShowsTheState) {
    load(put("a.lpc", mixed()));
    EXPECT_EQ(ui_title(dlg), " BRANTHOLM_DEV - Version 2010.06.12 — a.lpc");
    select(5);  // the end line: Modify does nothing
    ui_click(dlg, ID_MODIFY);
    EXPECT_FALSE(document_can_undo());
    EXPECT_FALSE(document_modified());
    select(1);
    ui_click(dlg, ID_ENERGY_UP);
    EXPECT_EQ(ui_title(dlg), " BRANTHOLM_DEV - Version 2010.06.12 — a.lpc *");
    undo();
    EXPECT_EQ(ui_title(dlg), " BRANTHOLM_DEV - Version 2010.06.12 — a.lpc");
    // 65,536 silence frames: Energie +1 would not fit; refused, no step.
    browse(put("silence.lpc", std::string(32768, '\0') + "\xff"));
    ui_click(dlg, ID_LOAD);
    ui_wait(5);
    ui_answer_box("OK");
    ui_click(dlg, ID_ENERGY_UP);
    EXPECT_FALSE(document_can_undo());
    EXPECT_FALSE(document_modified());
}
