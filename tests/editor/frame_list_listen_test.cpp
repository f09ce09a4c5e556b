// SPDX-License-Identifier: GPL-3.0-or-later
// The frame list follows the document only through its announcements: listed again once
// per command, and not at all while it does not listen.
#include <QAbstractItemModel>
#include <QListView>

#include <functional>
#include <string>
#include <vector>

#include "editor/document.h"
#include "editor/document_change.h"
#include "platform/qt/dialog_window.h"
#include "tests/editor/editor_fixture.h"

namespace {

class FrameListListens : public Editor {
  protected:
    std::string three;

    void SetUp() override {
        Editor::SetUp();
        const std::vector<int> k = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};
        three = encoded({make_frame(9, 0, 40, k), make_frame(8, 0, 41, k), make_frame(7, 0, 42, k)});
    }
    void TearDown() override {
        frame_list_listen(); // a test that stopped it leaves the list listening again
        Editor::TearDown();
    }

    // The chain's bytes and the frame table's rows.
    std::string document() {
        std::string s = chain();
        for (int i = 0; i <= frame_table.frame_count; i++) s += std::string("|") + frame_table.rows[i].text;
        return s;
    }

    // Runs `step` and counts the times the list's lines were cleared and built again.
    int rebuilds(const std::function<void()>& step) {
        auto* view = qobject_cast<QListView*>(widgetOf(list_box));
        EXPECT_NE(view, nullptr);
        if (!view) return -1;
        int count = 0;
        auto c = QObject::connect(view->model(), &QAbstractItemModel::modelReset, [&] { count++; });
        step();
        QObject::disconnect(c);
        return count;
    }
};

TEST_F(FrameListListens, EveryCommandListsTheRowsOnceWhereverItsSelectionLands) {
    std::string path = put("three.lpc", three);
    struct Step {
        const char* name;
        std::function<void()> run;
        int selected; // the list's line after the command
        int rebuilt = 1; // times the whole list was built again (an edit lists the lines it reached)
    };
    const std::vector<Step> steps = {
        {"Load", [&] { load(path); }, 0},
        {"Energie -",
         [&] {
             select(2);
             ui_click(dlg, ID_ENERGY_DOWN);
         },
         2, 0},
        {"Supprimer", [&] { ui_click(dlg, ID_DELETE); }, 1, 0}, // the last frame went: the new last one is selected
        {"Dupliquer",
         [&] {
             select(1);
             ui_click(dlg, ID_DUPLICATE);
         },
         1, 0},
        {"Modifier",
         [&] {
             select(2);
             ui_click(dlg, ID_FIELD_UP + 3);
             ui_click(dlg, ID_MODIFY);
         },
         2, 0},
        {"Undo",
         [&] {
             editor_command(ID_UNDO);
             ui_wait(2);
         },
         2},
        {"Redo",
         [&] {
             editor_command(ID_REDO);
             ui_wait(2);
         },
         2},
        {"chip", [&] { document_set_chip(ChipId::tms5100); }, 2},
        {"conversion", [&] { document_convert_chip(ChipId::tms5220); }, 2},
        {"replace",
         [&] { document_replace_bytes(reinterpret_cast<const uint8_t*>(three.data()), static_cast<int>(three.size())); },
         2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(rebuilds(step.run), step.rebuilt);
        EXPECT_EQ(SendMessageA(list_box, LB_GETCURSEL, 0, 0), step.selected);
        // Every line is the one its row gives, however much of the list was listed again.
        EXPECT_EQ(lines(), rows_lines());
    }
}

// A change of the frame count moves the numbers of every later line, past 1,000 too: the
// list deletes and inserts the lines of the frames that went and came and gives the later
// lines their numbers, without listing the whole list again.
TEST_F(FrameListListens, EditsThatMoveTheLaterLinesNumberThemAsTheRowsDo) {
    std::vector<LpcFrame> frames;
    const std::vector<int> k = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};
    for (int i = 0; i < 1004; i++) frames.push_back(i % 7 == 3 ? make_frame(0, 0, 0) : make_frame(1 + i % 14, 0, 1 + i % 60, k));
    load(put("long.lpc", encoded(frames)));
    struct Step {
        const char* name;
        int line;
        int command;
        int frames;   // the frame count after it
        int rebuilt;  // times the whole list was built again
    };
    const Step steps[] = {
        {"Supprimer", 5, ID_DELETE, 1003, 0},
        {"Supprimer, the end line", 1003, ID_DELETE, 1002, 0},
        {"Dupliquer", 997, ID_DUPLICATE, 1003, 0},
        {"Dupliquer, the last frame", 1002, ID_DUPLICATE, 1004, 0},
        {"Energie +", 0, ID_ENERGY_UP, 1004, 0},
        {"Energie -", 0, ID_ENERGY_DOWN, 1004, 0},
        {"Modifier", 999, ID_MODIFY, 1004, 0},
        {"Undo", 0, ID_UNDO, 1004, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        select(step.line);
        EXPECT_EQ(rebuilds([&] {
                      editor_command(step.command);
                      ui_wait(2);
                  }),
                  step.rebuilt);
        EXPECT_EQ(frame_table.frame_count, step.frames);
        EXPECT_EQ(lines(), rows_lines());
    }
}

TEST_F(FrameListListens, WithoutListeningTheListKeepsWhatItShowedWhateverTheDocumentDoes) {
    load(put("three.lpc", three));
    std::vector<std::string> shown = lines();
    frame_list_unlisten();
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"Energie -", [&] { ui_click(dlg, ID_ENERGY_DOWN); }},
        {"Supprimer", [&] { ui_click(dlg, ID_DELETE); }},
        {"Undo", [&] { editor_command(ID_UNDO); }},
        {"chip", [&] { document_set_chip(ChipId::tms5100); }},
        {"replace", [&] { document_replace_bytes(reinterpret_cast<const uint8_t*>(three.data()), 3); }},
    };
    for (const auto& [name, run] : steps) {
        SCOPED_TRACE(name);
        std::string before = document();
        EXPECT_EQ(rebuilds(run), 0);
        EXPECT_NE(document(), before); // the document did change
        EXPECT_EQ(lines(), shown);
    }
    // Listening again, the next change is listed.
    frame_list_listen();
    EXPECT_EQ(rebuilds([&] { editor_command(ID_UNDO); }), 1);
    EXPECT_EQ(static_cast<int>(lines().size()), frame_table.frame_count + 1);
    EXPECT_NE(lines(), shown);
}

} // namespace
