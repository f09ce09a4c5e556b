// SPDX-License-Identifier: GPL-3.0-or-later
// The document's announcements: what each command of the dialog announces, and that the
// change is complete when it is told.
#include "editor/document_change.h"

#include <functional>
#include <string>
#include <vector>

#include "editor/document.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Records each announcement of the document together with the state it could see at that moment,
// so that a test can compare the last record with what stands after the command. A test clears
// `told`, runs one command through the dialog or the document's functions, then reads the records.
// The commands of a test build on each other: each starts from the document the previous one left.
class DocumentChanges : public Editor {
  protected:
    struct Told {
        unsigned changed;
        // A copy, because the chain buffer is overwritten by later commands.
        std::string bytes; // the chain when it was told
        int rows;
        LRESULT selection; // the list's selected line then
        FrameSpan frames;  // the frames it named
    };
    std::vector<Told> told;
    DocumentListening id;

    // The dialog must exist before listening starts, since each record asks the list box for its
    // selection.
    void SetUp() override {
        Editor::SetUp();
        id = document_listen([this](unsigned changed) {
            told.push_back({changed, chain(), frame_table.frame_count,
                            SendMessageA(list_box, LB_GETCURSEL, 0, 0), document_changed_frames()});
        });
    }
    // Listening stops before the dialog is destroyed, so nothing is recorded from a list box that
    // is gone.
    void TearDown() override {
        id.stop();
        Editor::TearDown();
    }
};

TEST_F(DocumentChanges, EveryChangeIsAnnouncedWithWhatItTouchedOnceItIsComplete) {
    const std::vector<int> k = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};
    std::string three =
        encoded({make_frame(9, 0, 40, k), make_frame(8, 0, 41, k), make_frame(7, 0, 42, k)});
    std::string path = put("three.lpc", three);
    struct Step {
        const char* name;
        std::function<void()> run;
        unsigned expected; // bits that must be among those announced
    };
    const unsigned B = DocumentChange::bytes, R = DocumentChange::rows, F = DocumentChange::file,
                   C = DocumentChange::chip;
    // Order matters here: Undo takes back the Modifier step and Redo needs that Undo, while the
    // conversion starts from the chip set just before it.
    const std::vector<Step> steps = {
        {"Load", [&] { load(path); }, B | R | F},
        {"Energie -", [&] { ui_click(dlg, ID_ENERGY_DOWN); }, B | R},
        {"Supprimer",
         [&] {
             select(1);
             ui_click(dlg, ID_DELETE);
         },
         B | R},
        {"Dupliquer", [&] { ui_click(dlg, ID_DUPLICATE); }, B | R},
        {"Modifier",
         [&] {
             select(0);
             // k1 goes from 12 to 13, so that Modifier has a new value to encode and the bytes
             // differ.
             ui_click(dlg, ID_FIELD_UP + 3);
             ui_click(dlg, ID_MODIFY);
         },
         B | R},
        {"Undo",
         [&] {
             editor_command(ID_UNDO);
             ui_wait(2);
         },
         B | R | F},
        {"Redo",
         [&] {
             editor_command(ID_REDO);
             ui_wait(2);
         },
         B | R | F},
        {"chip", [&] { document_set_chip(ChipId::tms5100); }, C | R},
        {"conversion", [&] { document_convert_chip(ChipId::tms5220); }, C | B | R},
        {"replace",
         [&] {
             std::string b = three.substr(0, 3);
             document_replace_bytes(reinterpret_cast<const uint8_t*>(b.data()), 3);
         },
         B | R},
        {"saved", [&] { document_mark_unmodified(); }, F},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        told.clear();
        std::string before = chain();
        step.run();
        ASSERT_FALSE(told.empty());
        unsigned all = 0;
        // A command may announce in several parts, so the bits are gathered over all of them; bits
        // beyond the expected ones are allowed.
        for (const Told& t : told)
            all |= t.changed;
        EXPECT_EQ(all & step.expected, step.expected);
        // The last announcement sees the chain, the rows and the list as they now stand.
        EXPECT_EQ(told.back().bytes, chain());
        EXPECT_EQ(told.back().rows, frame_table.frame_count);
        EXPECT_EQ(told.back().selection, SendMessageA(list_box, LB_GETCURSEL, 0, 0));
        // Steps without the bytes bit, such as "saved", are not checked for a changed chain.
        if (step.expected & B) {
            EXPECT_NE(chain(), before);
        }
    }
}

// A change names the frames it touched: where they begin, how many went, how many came.
TEST_F(DocumentChanges, EachEditNamesTheFramesItTouched) {
    const std::vector<int> k = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};
    load(put("four.lpc", encoded({make_frame(9, 0, 40, k), make_frame(8, 0, 41, k), make_frame(7, 0, 42, k),
                                  make_frame(6, 0, 43, k)})));
    struct Step {
        const char* name;
        int line;     // the line selected first
        int command;
        FrameSpan frames;
    };
    const Step steps[] = {
        {"Modifier", 1, ID_MODIFY, {1, 1, 1}},
        {"Supprimer", 2, ID_DELETE, {2, 1, 0}},
        {"Dupliquer", 0, ID_DUPLICATE, {1, 0, 1}},
        {"Supprimer on the end line", 4, ID_DELETE, {3, 1, 0}},
        {"Energie -1", 0, ID_ENERGY_DOWN, {0, 3, 3}},
        {"Undo", 0, ID_UNDO, {0, -1, -1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Selecting comes before the clear, so only what the command itself announces is looked
        // at.
        select(step.line);
        told.clear();
        editor_command(step.command);
        ui_wait(2);
        ASSERT_FALSE(told.empty());
        const FrameSpan& f = told.back().frames;
        EXPECT_EQ(f.first, step.frames.first);
        EXPECT_EQ(f.removed, step.frames.removed);
        EXPECT_EQ(f.added, step.frames.added);
    }
}

} // namespace
