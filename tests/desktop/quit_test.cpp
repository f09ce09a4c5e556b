// SPDX-License-Identifier: GPL-3.0-or-later
// Quitting: Quitter, Escape, the close box and Ctrl+Q ask first when there are unsaved
// changes, and only then.
#include "tests/desktop/desktop_fixture.h"

namespace {

enum class Way { Button, Escape, CloseBox, Menu };

}  // namespace

class Quit : public DesktopEditor {
  protected:
    void quit(Way way) {
        switch (way) {
        case Way::Button: ui_click(dlg, ID_QUIT); break;
        case Way::Escape: ui_key(dlg, UiKey::Escape); break;
        case Way::CloseBox: ui_close(dlg); break;
        case Way::Menu: keys("Ctrl+Q"); break;
        }
        ui_wait(5);
    }
    // A fresh window, as the next run of the program.
    void reopen() {
        DestroyWindow(dlg);
        dlg = CreateDialogIndirectParamA(nullptr, &bh5220, nullptr, dialog_proc, 0);
        ui_activate(dlg);
        ui_boxes().clear();
    }
};

TEST_F(Quit, WithoutChangesEveryWayQuitsAtOnce) {
    for (Way way : {Way::Button, Way::Escape, Way::CloseBox, Way::Menu}) {
        reopen();
        load(put("a.lpc", VOICED_CHAIN));
        ui_click(dlg, ID_ENERGY_UP);
        ui_click(dlg, ID_ENERGY_DOWN);
        keys("Ctrl+Z");
        keys("Ctrl+Z");  // back to the loaded state: nothing to save
        quit(way);
        EXPECT_FALSE(ui_visible(dlg)) << static_cast<int>(way);
        EXPECT_TRUE(ui_boxes().empty());
    }
}

TEST_F(Quit, WithChangesEachAnswerDoesWhatItSays) {
    std::string path = put("a.lpc", VOICED_CHAIN);
    struct Case {
        Way way;
        const char* answer;
        bool closed;
        bool saved;
    } cases[] = {
        {Way::Button, "Annuler", false, false},
        {Way::CloseBox, "Annuler", false, false},
        {Way::Escape, "Ne pas enregistrer", true, false},
        {Way::Menu, "Enregistrer", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        reopen();
        std::ofstream(path, std::ios::binary) << VOICED_CHAIN;
        load(path);
        ui_click(dlg, ID_ENERGY_UP);
        std::string edited = chain();
        ui_answer_box(c.answer);
        quit(c.way);
        ASSERT_EQ(ui_boxes().size(), 1u);  // one question, no second one before the save
        EXPECT_EQ(ui_boxes()[0].text, "Enregistrer les modifications de a.lpc ?");
        EXPECT_EQ(ui_visible(dlg), !c.closed);
        EXPECT_EQ(slurp(path), c.saved ? edited : VOICED_CHAIN);
        if (!c.closed) {
            EXPECT_EQ(chain(), edited);
            EXPECT_TRUE(document_modified());
        }
    }
}
