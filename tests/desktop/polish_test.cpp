// SPDX-License-Identifier: GPL-3.0-or-later
// Names for screen readers, tooltips, the volume bar, the read-only path box, Qt's own
// texts in French, and the about box.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include "tests/desktop/desktop_fixture.h"

namespace {

// The dialog's HWND values are QWidget pointers under another type, so the handle found by id can
// be cast back and asked for Qt properties such as its accessible name.
QWidget* control(HWND dlg, int id) { return reinterpret_cast<QWidget*>(GetDlgItem(dlg, id)); }

}  // namespace

TEST_F(DesktopEditor, EveryControlHasANameAScreenReaderCanSay) {
    // Walks the dialog template itself, so an item added there is checked too. Items with ID_NONE
    // share that id and cannot be looked up one by one.
    for (int i = 0; i < bh5220.item_count; i++) {
        int id = bh5220.items[i].id;
        if (id == ID_NONE) continue;
        EXPECT_FALSE(control(dlg, id)->accessibleName().isEmpty()) << id;
    }
    // The step buttons' ids are a base plus a field index: 0 is energy, 2 is pitch and kN is N +
    // 2, so k3 is 5 and k10 is 12. ID_K_BASE counts from the coefficient's own number instead, so
    // k3 is 3.
    struct Case {
        int id;
        const char* name;
    } cases[] = {
        {ID_FIELD_UP + 5, "k3 +1"},          {ID_FIELD_DOWN + 12, "k10 -1"},
        {ID_FIELD_UP + 0, "énergie +1"},     {ID_FIELD_DOWN + 2, "pitch -1"},
        {ID_K_BASE + 3, "Champ k3"},         {ID_ENERGY, "Champ énergie"},
        {ID_REPEAT, "Champ répétition"},     {ID_PATH, "Chemin du fichier"},
        {ID_VOLUME_BAR, "Volume 2 sur 4"},   {ID_VOLUME_DOWN, "Baisser le volume"},
        {ID_PLAY, "Jouer la chaîne LPC"},
    };
    for (const Case& c : cases) EXPECT_EQ(control(dlg, c.id)->accessibleName().toStdString(), c.name) << c.id;
    EXPECT_EQ(control(dlg, ID_FIELD_UP + 5)->toolTip().toStdString(), "k3 +1");
    // The level is part of the bar's name, so the name has to be set again at each change or a
    // screen reader would go on saying 2.
    ui_click(dlg, ID_VOLUME_UP);
    EXPECT_EQ(control(dlg, ID_VOLUME_BAR)->accessibleName().toStdString(), "Volume 3 sur 4");
}

TEST_F(DesktopEditor, TheVolumeBarShowsEveryLevelWhole) {
    auto* bar = qobject_cast<QLineEdit*>(control(dlg, ID_VOLUME_BAR));
    ASSERT_NE(bar, nullptr);
    QFontMetricsF metrics(bar->font());
    double room = bar->width() - 8.0;
    // Below any real width, so that level 0, an empty text of width 0, still passes the strict
    // comparison.
    double previous = -1;
    for (int level = 0; level <= 4; level++) {
        // Ten strokes a level, so level 4 is 40 strokes. They are measured in the bar's own font,
        // because the same text can fit in one font and be cut in another.
        double width = metrics.horizontalAdvance(QString(level * 10, QLatin1Char('|')));
        EXPECT_LE(width, room) << "level " << level;
        EXPECT_GT(width, previous) << "level " << level;
        previous = width;
    }
}

TEST_F(DesktopEditor, ThePathBoxShowsTheDocumentAndCannotBeTypedInto) {
    std::string path = put("a.lpc", VOICED_CHAIN);
    load(path);
    auto* box = qobject_cast<QLineEdit*>(control(dlg, ID_PATH));
    EXPECT_TRUE(box->isReadOnly());
    // Tries the typing as well as reading the flag, so the text itself is shown to stay the
    // document's path.
    ui_type(dlg, ID_PATH, "xyz");
    EXPECT_EQ(ui_text(dlg, ID_PATH), path);
}

TEST_F(DesktopEditor, QtsOwnChooserSpeaksFrench) {
    std::vector<std::string> buttons;
    QString title;
    // The chooser is modal and holds keys() below until it closes, so the look at it has to be
    // scheduled beforehand and runs inside the chooser's own event loop.
    QTimer::singleShot(50, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser) return;
        // The ampersand that marks a button's shortcut letter is taken out, so "&Ouvrir" compares
        // as "Ouvrir".
        for (QPushButton* b : chooser->findChildren<QDialogButtonBox*>().value(0)->findChildren<QPushButton*>())
            buttons.push_back(b->text().remove(QLatin1Char('&')).toStdString());
        title = chooser->findChild<QLabel*>(QStringLiteral("fileTypeLabel"))
                    ? chooser->findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text()
                    : QString();
        // Without this the chooser would stay open and keys() would not return.
        chooser->reject();
    });
    keys("Ctrl+O");
    // Sorted because the order in which the buttons are found is not what is being tested.
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Annuler", "Ouvrir"}));
    EXPECT_FALSE(title.startsWith(QStringLiteral("Files of type")));
}

TEST_F(DesktopEditor, TheAboutBoxGivesTheVersionAndTheLibraries) {
    // Queued before the action, since the box waits for its answer as soon as it opens.
    ui_answer_box("OK");
    action("help.about")->trigger();
    ui_wait(5);
    ASSERT_EQ(ui_boxes().size(), 1u);
    const std::string& text = ui_boxes()[0].text;
    // The program's own licence, then every library the program links with its own licence,
    // and none it no longer links.
    for (const char* part : {"brantholm 0.5.0", "TMS5220", "licence GPL 3 ou ultérieure (GPL-3.0-or-later)",
                             "Qt 6 (LGPL 3)", "SDL 2 (zlib)", "libsndfile (LGPL 2.1 ou ultérieure)",
                             "libsoxr (LGPL 2.1 ou ultérieure)", "FFTW 3 (GPL 2 ou ultérieure)",
                             "eSpeak NG (GPL 3 ou ultérieure)"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    for (const char* gone : {"libsamplerate", "KissFFT"}) EXPECT_EQ(text.find(gone), std::string::npos) << gone;
}

TEST_F(DesktopEditor, ButtonTextsClearTheirBordersAndTheHeaderStandsOverTheColumns) {
    QWidget* body = window()->findChild<QWidget*>(QStringLiteral("body"));
    for (QPushButton* b : body->findChildren<QPushButton*>()) {
        if (b->text().isEmpty()) continue;
        // Leaves eight pixels of the button's width free of text, four on each side when the text
        // is centred.
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), b->width() - 8) << b->text().toStdString();
    }
    load(put("a.lpc", VOICED_CHAIN));
    QLabel* header = nullptr;
    QLabel* global = nullptr;
    for (QLabel* l : body->findChildren<QLabel*>()) {
        if (l->text().startsWith(QStringLiteral("trame ener"))) header = l;
        if (l->text() == QStringLiteral("Global:")) global = l;
    }
    ASSERT_TRUE(header && global);
    EXPECT_LE(header->geometry().right(), global->x());
    // "k1" and "k10" of the header over the k1 and k10 columns of the first line.
    auto* list = qobject_cast<QListView*>(control(dlg, ID_FRAME_LIST));
    QFontMetricsF m(list->font());
    EXPECT_EQ(list->font(), header->font());
    // Adds the list's place in its parent, the viewport's place in the list and the row's place in
    // the viewport, which gives the left edge of the first line in the coordinates of the list's
    // parent.
    double line_x = list->x() + list->viewport()->x() + list->visualRect(list->model()->index(0, 0)).x();
    QString text = header->text();
    // The numbers are character columns in a list line. With characters 7 pixels wide, column 26
    // starts 182 pixels into the line. The space after "k1" keeps the search from stopping at
    // "k10".
    for (auto [name, column] : {std::pair{QStringLiteral("k1 "), 26}, std::pair{QStringLiteral("k10"), 61}}) {
        double at = header->x() + m.horizontalAdvance(text.left(static_cast<int>(text.indexOf(name))));
        double under = line_x + m.horizontalAdvance(QString(column, QLatin1Char(' ')));
        // One character of difference is allowed, so a heading that slips by more than a column
        // fails.
        EXPECT_NEAR(at, under, m.horizontalAdvance(QLatin1Char(' '))) << name.toStdString();
    }
}
