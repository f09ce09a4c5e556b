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

// Records what the document tells its listeners while the dialog's commands run. The fixture adds
// a listener that stores, at the moment of each announcement, the changed bits with the chain, the
// row count and the list's selection. The test runs its steps in a row on one document, so each
// starts from what the one before left, and then holds the records against the document as it
// stands.
class DocumentChanges : public Editor {
  protected:
    struct Told {
        unsigned changed;
        std::string bytes; // the chain when it was told
        int rows;
        LRESULT selection; // the list's selected line then
    };
    std::vector<Told> told;
    int id = 0;

    void SetUp() override {
        Editor::SetUp();
        // Listens after the editor is set up, as the callback reads list_box and the chain.
        id = document_listen([this](unsigned changed) {
            told.push_back({changed, chain(), frame_table.frame_count,
                            SendMessageA(list_box, LB_GETCURSEL, 0, 0)});
        });
    }
    void TearDown() override {
        // Stopped first: the callback holds this and reads the list box, which must not be reached
        // once the editor is torn down.
        document_unlisten(id);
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
    // The order matters: Redo needs the Undo before it, and the conversion to tms5220 changes
    // bytes because the step before set tms5100.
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
        // Bits are joined over the step, so a command may announce in several goes, say bytes and
        // then rows; bits beyond the expected ones are allowed.
        unsigned all = 0;
        for (const Told& t : told)
            all |= t.changed;
        EXPECT_EQ(all & step.expected, step.expected);
        // The last announcement sees the chain, the rows and the list as they now stand.
        EXPECT_EQ(told.back().bytes, chain());
        EXPECT_EQ(told.back().rows, frame_table.frame_count);
        EXPECT_EQ(told.back().selection, SendMessageA(list_box, LB_GETCURSEL, 0, 0));
        // Steps that promise new bytes must really change the chain, so an announcement without a
        // change fails.
        if (step.expected & B) {
            EXPECT_NE(chain(), before);
        }
    }
}

} // namespace
