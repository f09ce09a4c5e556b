// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "tests/editor/editor_fixture.h"

namespace {

// Checks the main dialog against its template and then drives the window with keys, clicks and
// commands. TABLE and UNNAMED give the expected controls in template order; the first test walks
// the template with one counter for each, and works out the places of the +1/-1 buttons and the k
// edits by formula. It then compares the real window, with expect_at turning dialog units into the
// window's own. The tests work on globals such as dlg, chain_path and wave_ring, so the one that
// destroys the dialog creates it again before it ends.
struct Control {
    int id;
    const char* kind;
    const char* text;  // UTF-8
    int x, y, cx, cy;
};

// The dialog's controls with identifiers, in template order, in dialog units.
const Control TABLE[] = {
    {600, "QLineEdit", "", 10, 20, 325, 10},
    {601, "QPushButton", "Parcourir...", 280, 37, 55, 10},
    {610, "QCheckBox", "Jouer en boucle", 10, 32, 75, 10},
    {611, "QCheckBox", "Plus aigü (10 kHz)", 10, 42, 75, 10},
    {690, "QLabel", "Volume", 95, 37, 25, 10},
    {691, "QPushButton", "<", 125, 37, 12, 10},
    {692, "QPushButton", ">", 198, 37, 12, 10},
    {693, "QLineEdit", "", 140, 37, 55, 10},
    {602, "QPushButton", "Charger", 231, 57, 30, 10},
    {603, "QPushButton", "Ajouter à la suite", 265, 57, 74, 10},
    {894, "QPushButton", "Modifier", 231, 69, 30, 10},
    {895, "QPushButton", "Dupliquer", 265, 69, 35, 10},
    {896, "QPushButton", "Supprimer", 304, 69, 35, 10},
    {897, "QPushButton", "Energie +1", 231, 81, 52, 10},
    {898, "QPushButton", "Energie -1", 288, 81, 52, 10},
    {700, "QLabel", " ", 10, 65, 20, 10},
    {701, "QLineEdit", "", 30, 64, 12, 10},
    {702, "QLineEdit", "", 46, 64, 8, 10},
    {703, "QLineEdit", "", 58, 64, 12, 10},
    {900, "QListView", "", 5, 95, 335, 250},
    {2, "QPushButton", "Quitter brantholm", 5, 345, 105, 15},
    {4, "QPushButton", "Enregistrer la chaîne LPC", 115, 345, 115, 15},
    {1, "QPushButton", "Jouer la chaîne LPC", 235, 345, 105, 15},
};

// The controls without identifiers, in template order.
const Control UNNAMED[] = {
    {-1, "group", "Fichier LPC", 5, 5, 335, 50},
    {-1, "static", "Fichier:", 205, 58, 35, 8},
    {-1, "static", "Trame:", 205, 70, 35, 8},
    {-1, "static", "Global:", 205, 82, 35, 8},
    {-1, "static", "+1 -->", 12, 56, 20, 8},
    {-1, "static", " -1 -->", 12, 74, 20, 8},
    {-1, "static", "trame ener  rep pitch  k1  k2  k3  k4  k5  k6  k7  k8  k9 k10", 9, 83, 195, 10},
};

// Left edge of the buttons of field f, in dialog units: the first three are placed one by one, the
// rest stand 12 apart from 77, so f = 3 gives 77 and f = 12 gives 77 + 12 * 9 = 185.
int field_x(int f) { return f == 0 ? 32 : f == 1 ? 46 : f == 2 ? 60 : 77 + 12 * (f - 3); }

void expect_at(HWND dlg, int id, int x, int y, int cx, int cy) {
    double ux, uy;
    ui_units(dlg, &ux, &uy);
    UiRect r = ui_rect(dlg, id);
    // A tolerance of one unit leaves room for rounding when dialog units, scaled by a factor that
    // need not be whole, become window coordinates.
    EXPECT_NEAR(r.x, x * ux, 1.0) << id;
    EXPECT_NEAR(r.y, y * uy, 1.0) << id;
    EXPECT_NEAR(r.w, cx * ux, 1.0) << id;
    EXPECT_NEAR(r.h, cy * uy, 1.0) << id;
}

}  // namespace

TEST_F(Editor, TheDialogFollowsItsTemplate) {
    // The template data, item by item.
    ASSERT_EQ(bh5220.item_count, 23 + 7 + 26 + 10);
    EXPECT_STREQ(bh5220.name, "bh5220");
    EXPECT_EQ(bh5220.cx, 345);
    EXPECT_EQ(bh5220.cy, 365);
    EXPECT_STREQ(bh5220.font, "MS Sans Serif");
    EXPECT_EQ(bh5220.point_size, 8);
    size_t named = 0, unnamed = 0;
    int field_pairs = 0, k_edits = 0;
    for (int i = 0; i < bh5220.item_count; i++) {
        const DialogItem& item = bh5220.items[i];
        if (item.id >= ID_FIELD_UP && item.id < ID_FIELD_UP + FIELD_COUNT) {
            int f = item.id - ID_FIELD_UP;
            // "+1" then its "-1".
            const DialogItem& down = bh5220.items[i + 1];
            EXPECT_EQ(down.id, ID_FIELD_DOWN + f);
            EXPECT_EQ(item.x, field_x(f));
            EXPECT_EQ(down.x, field_x(f));
            EXPECT_EQ(item.y, 57);
            EXPECT_EQ(down.y, 75);
            EXPECT_EQ(item.cx, 8);
            EXPECT_EQ(item.cy, 6);
            // Compared before it is counted, so field f has to be the f-th pair met, from 0 on:
            // pairs out of order fail here even if all are present.
            EXPECT_EQ(field_pairs, f);
            field_pairs++;
            // Steps over the -1 button already checked with this one; otherwise it would be taken
            // for the next entry of TABLE and shift those that follow.
            i++;
            continue;
        }
        if (item.id > ID_K_BASE && item.id <= ID_K_BASE + 10) {
            int k = item.id - ID_K_BASE;
            EXPECT_EQ(item.x, 75 + 12 * (k - 1));
            EXPECT_EQ(item.y, 64);
            k_edits++;
            continue;
        }
        // Each table moves on only when an item of its kind comes up, so the two kinds may mix in
        // any way in the template while the order within each kind is still checked.
        const Control& c = item.id == ID_NONE ? UNNAMED[unnamed++] : TABLE[named++];
        EXPECT_EQ(item.id, c.id) << i;
        // Template texts are in code page 1252; a letter such as à is one byte there and two in
        // the table's UTF-8.
        EXPECT_EQ(cp1252_to_utf8(item.text), c.text) << i;
        EXPECT_EQ(item.x, c.x) << i;
        EXPECT_EQ(item.y, c.y) << i;
        EXPECT_EQ(item.cx, c.cx) << i;
        EXPECT_EQ(item.cy, c.cy) << i;
    }
    EXPECT_EQ(named, std::size(TABLE));
    EXPECT_EQ(unnamed, std::size(UNNAMED));
    EXPECT_EQ(field_pairs, 13);
    EXPECT_EQ(k_edits, 10);

    // The window built from it.
    for (const Control& c : TABLE) {
        EXPECT_EQ(ui_kind(dlg, c.id), c.kind) << c.id;
        // (The first tick has already emptied 700; the volume bar shows the volume.)
        if (c.id != ID_FRAME_LIST && c.id != ID_VOLUME_BAR && c.id != ID_FRAME_NUMBER) {
            EXPECT_EQ(ui_text(dlg, c.id), c.text) << c.id;
        }
        expect_at(dlg, c.id, c.x, c.y, c.cx, c.cy);
    }
    for (int f = 0; f < FIELD_COUNT; f++) {
        expect_at(dlg, ID_FIELD_UP + f, field_x(f), 57, 8, 6);
        expect_at(dlg, ID_FIELD_DOWN + f, field_x(f), 75, 8, 6);
    }
    for (int k = 1; k <= 10; k++) expect_at(dlg, ID_K_BASE + k, 75 + 12 * (k - 1), 64, 12, 10);
    EXPECT_FALSE(ui_enabled(dlg, ID_VOLUME_BAR));
    EXPECT_TRUE(ui_fixed_pitch(dlg, ID_FRAME_LIST));
    EXPECT_EQ(ui_title(dlg), " BRANTHOLM_DEV - Version 2010.06.12");
}

TEST_F(Editor, StartsWithNoChainOpen) {
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(ui_text(dlg, ID_PATH), "");
    EXPECT_EQ(ui_text(dlg, ID_VOLUME_BAR), std::string(20, '|'));
    ui_wait(10);
    for (const std::string& f : fields()) EXPECT_EQ(f, "");
    EXPECT_EQ(chain_path[0], '\0');
    EXPECT_NE(wave_ring.device, nullptr);
}

TEST_F(Editor, TypingIntoThePathBoxChangesNothing) {
    std::string a = put("a.lpc", VOICED_CHAIN);
    load(a);
    ui_type(dlg, ID_PATH, "/somewhere/else.lpc");
    EXPECT_EQ(std::string(chain_path), a);
    // Save proposes the chosen file, not the typed text.
    ui_answer_chooser("");
    ui_answer_box("Non");
    ui_click(dlg, ID_SAVE);
    // Two choosers by now: the one load went through and, at index 1, the one Save opened.
    ASSERT_EQ(ui_choosers().size(), 2u);
    EXPECT_EQ(ui_choosers()[1].selected, "a.lpc");
    EXPECT_EQ(ui_choosers()[1].directory, dir.string());
}

TEST_F(Editor, EnterPlaysEscapeAndTheCloseBoxQuit) {
    load(put("a.lpc", VOICED_CHAIN));
    ASSERT_TRUE(ui_has_focus(dlg, ID_FRAME_LIST));
    ui_key(dlg, UiKey::Return);
    ui_wait(20);
    EXPECT_EQ(played.size(), 2u * 200u);  // the frame and the stop frame
    // In an edit box too.
    SetFocus(GetDlgItem(dlg, ID_PITCH));
    ui_key(dlg, UiKey::Enter);
    ui_wait(20);
    // played is not emptied between plays: 400 entries from the first and 400 from this one.
    EXPECT_EQ(played.size(), 4u * 200u);
    ui_key(dlg, UiKey::Escape);
    EXPECT_FALSE(ui_visible(dlg));
}

TEST_F(Editor, TheCloseBoxQuits) {
    ui_close(dlg);
    EXPECT_FALSE(ui_visible(dlg));
}

TEST_F(Editor, QuitEndsTheModalDialogWithResult2) {
    // The program's own entry: the dialog runs its loop until Quit.
    DestroyWindow(dlg);
    dlg = nullptr;
    // Sound is stopped before the device is closed, since in the Windows wave API waveOutClose
    // refuses a device that still has buffers queued.
    audio_reset();
    waveOutClose(wave_ring.device);
    wave_ring.device = nullptr;
    INT_PTR result = 0;
    struct Quit {
        static INT_PTR proc(HWND d, UINT m, WPARAM w, LPARAM l) {
            INT_PTR handled = dialog_proc(d, m, w, l);
            // The modal call below does not return while the dialog runs, so Quit has to come from
            // inside its message loop; the timer gives the occasion, after the real procedure has
            // handled the tick.
            if (m == WM_TIMER) SendMessageA(d, WM_COMMAND, ID_QUIT, 0);
            return handled;
        }
    };
    result = DialogBoxIndirectParamA(nullptr, &bh5220, nullptr, Quit::proc, 0);
    EXPECT_EQ(result, 2);
    dlg = CreateDialogIndirectParamA(nullptr, &bh5220, nullptr, dialog_proc, 0);
}
