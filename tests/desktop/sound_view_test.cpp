// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSplitter>
#include <QSpinBox>
#include <QWheelEvent>

#include "audio/sample_player.h"
#include "platform/wave_out.h"
#include "synth/chain_render.h"
#include "editor/playback_controls.h"

#include "tests/desktop/sound_view_fixture.h"

#include <QAbstractItemView>
#include <QLabel>
#include <set>

namespace {

// phrase(40) gives rows 0 to 39, and the stop frame adds row 40 as the end line. The test goes
// both ways: a click in the view must move the list, then a row chosen in the list must move the
// view's highlight.
TEST_F(ViewEditor, ClickingAFrameSelectsItsRowAndARowSelectionMovesTheHighlight) {
    open(phrase(40));
    for (int f : {3, 17, 39}) {
        SCOPED_TRACE(f);
        int x = frame_x(f);
        click_view(x);
        EXPECT_EQ(list_selection, f);
        char number[16];
        // Rows count from 0 but the field shows them from 1 with three digits: row 3 reads 004 and
        // row 39 reads 040.
        std::snprintf(number, sizeof number, "%03d", f + 1);
        EXPECT_EQ(fields()[0], number);  // the fields show that frame
        EXPECT_EQ(view->state().selection_first, f);
    }
    // The stop frame's time selects the end line.
    click_view(frame_x(40));
    EXPECT_EQ(list_selection, 40);

    // A row chosen in the list: the highlight stands at that frame's time, in sight.
    view->zoom(8.0, view->layout().plot.left());  // frames 0..4 on screen
    // With about five frames on screen, row 25 lies beyond the right edge and forces a scroll
    // forward; row 2 then forces one back to the left.
    for (int line : {25, 2}) {
        SCOPED_TRACE(line);
        select(line);
        sound_view_follow();
        EXPECT_EQ(view->state().selection_first, line);
        // A frame covers the samples from line * FRAME_SAMPLES up to, but not including, the next
        // frame's first. x1 is therefore one past the highlight, and QRect::right() is the last
        // pixel inside the plot, hence the + 1 below.
        double x0 = view->xAtSample(line * FRAME_SAMPLES), x1 = view->xAtSample((line + 1) * FRAME_SAMPLES);
        QRect plot = view->layout().plot;
        EXPECT_GE(x0, plot.left());
        EXPECT_LE(x1, plot.right() + 1);
        // The picture is lighter inside the highlight than just outside it.
        QImage picture = view->picture();
        // Both pixels are read at the same height, so only their place in time differs: one in the
        // middle of the highlight, the other 8 pixels past its right edge.
        int y = view->layout().wave.top() + 3;
        QRgb inside = picture.pixel(static_cast<int>((x0 + x1) / 2), y);
        QRgb outside = picture.pixel(static_cast<int>(x1) + 8, y);
        EXPECT_GT(qGray(inside), qGray(outside));
    }
}

// A range includes both of its ends: dragging from frame 5 to frame 12 selects eight frames. The
// document's range, the view's state and selected_frames must all give the same two numbers.
TEST_F(ViewEditor, ADragSelectsARangeShownInTheViewAndTheList) {
    open(phrase(30));
    int y = spectrum_y();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(frame_x(5), y));
    // The move is built by hand because QTest::mouseMove takes no button argument. NoButton says
    // that no button caused the event, LeftButton that it is held down, which is what makes the
    // move a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(frame_x(12), y), view->mapToGlobal(QPointF(frame_x(12), y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(frame_x(12), y));
    ui_wait(5);
    EXPECT_EQ(document_frame_range().first, 5);
    EXPECT_EQ(document_frame_range().last, 12);
    // The list keeps one current row beside the range; after a drag in the view it is the range's
    // first frame.
    EXPECT_EQ(list_selection, 5);
    sound_view_follow();
    EXPECT_EQ(view->state().selection_first, 5);
    EXPECT_EQ(view->state().selection_last, 12);
    int32_t first, last;
    ASSERT_TRUE(selected_frames(&first, &last));
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 12);
    // A row outside the range ends it.
    select(20);
    sound_view_follow();
    // A first of -1 means that there is no range. The view then highlights the list's row alone,
    // with both ends at 20.
    EXPECT_EQ(document_frame_range().first, -1);
    EXPECT_EQ(view->state().selection_first, 20);
    EXPECT_EQ(view->state().selection_last, 20);
}

// The samples per pixel when the whole chain is shown, kept in whole, are the upper limit of the
// zoom. Each later step is measured against that value, so it is read before anything zooms.
TEST_F(ViewEditor, ZoomScrollAndFitKeepTheChainInView) {
    open(phrase(400));
    const double whole = view->state().samples_per_pixel;
    QPoint centre = view->layout().plot.center();
    // A wheel notch is 120 units, so 240 makes two steps in; Ctrl is what turns the wheel from
    // scrolling into zooming. Two steps divide the samples per pixel by 1.25 * 1.25 = 1.5625.
    QWheelEvent in(centre, view->mapToGlobal(centre), {}, QPoint(0, 240), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &in);
    EXPECT_NEAR(view->state().samples_per_pixel, whole / 1.5625, whole * 1e-9);  // two steps of 1.25
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Plus);
    QTest::keyClick(view, Qt::Key_Plus);
    double zoomed = view->state().samples_per_pixel;
    // The wheel has already divided by 1.5625, so the two key presses together must bring a factor
    // of at least 1.92, or about 1.39 each.
    EXPECT_LT(zoomed, whole / 3);
    double before = view->state().first_sample;
    // Without Ctrl the wheel scrolls, and a negative turn moves towards later samples.
    QWheelEvent scroll(centre, view->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &scroll);
    EXPECT_GT(view->state().first_sample, before);
    auto* bar = view->findChild<QScrollBar*>(QStringLiteral("sound_view_scroll"));
    ASSERT_NE(bar, nullptr);
    bar->setValue(bar->maximum());
    // One screenful is the plot's width times the samples per pixel. With the bar at its maximum,
    // the first sample plus a screenful must land on the end of the sound; the margin of 2 per
    // cent of a screenful leaves room for the bar's whole-number positions.
    double view_samples = view->layout().plot.width() * zoomed;
    EXPECT_NEAR(view->state().first_sample + view_samples, static_cast<double>(view->analysis()->sound.samples.size()),
                view_samples * 0.02);
    QTest::keyClick(view, Qt::Key_0);
    EXPECT_DOUBLE_EQ(view->state().samples_per_pixel, whole);
    EXPECT_EQ(view->state().first_sample, 0.0);
    // Zooming out never goes past the whole chain.
    QTest::keyClick(view, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(view->state().samples_per_pixel, whole);
}

// All 30 frames start alike, with energy index 12, so the picture's brightness depends on the
// edits and not on which part of it is sampled.
TEST_F(ViewEditor, EveryEditShowsInTheViewAndLowerEnergyDarkensIt) {
    open(std::vector<LpcFrame>(30, voiced_frame(12, 25)));
    // Adds up the grey of every third pixel, across and down, in the spectrum row. The sum has no
    // meaning alone: it only serves to compare two pictures, and each call takes a new one.
    auto brightness = [&] {
        QImage picture = view->picture();
        QRect r = view->layout().spectrum;
        int64_t sum = 0;
        for (int y = r.top(); y <= r.bottom(); y += 3)
            for (int x = r.left(); x <= r.right(); x += 3) sum += qGray(picture.pixel(x, y));
        return sum;
    };
    int64_t bright = brightness();
    ui_click(dlg, ID_ENERGY_DOWN);
    ui_click(dlg, ID_ENERGY_DOWN);
    sound_view_settle();
    // Two steps down take the index from 12 to 10. Frame 10 is checked though no row was selected,
    // so the edit has to reach past the first frame.
    EXPECT_EQ(view->analysis()->sound.frames[10].energy_index, 10);
    // The sum must fall by more than 5 per cent: from 100000 it has to end below 95000.
    EXPECT_LT(brightness(), bright * 95 / 100);

    // Supprimer: one frame fewer in the view as in the list.
    select(3);
    ui_click(dlg, ID_DELETE);
    sound_view_settle();
    EXPECT_EQ(view->analysis()->sound.frames.size(), 30u);  // 29 frames and the stop frame

    // The dB range: a higher floor darkens the picture too.
    int64_t before = brightness();
    // The sum before was taken after the deletion, so the floor is the only difference between the
    // two pictures. There is no settling in between: the new floor must already count in the next
    // picture taken.
    view->findChild<QSpinBox*>(QStringLiteral("sound_view_db_floor"))->setValue(-40);
    EXPECT_LT(brightness(), before);
}

// The recording is a render of the open chain, so the chain's own spectrum and samples serve as
// the reference for what the comparison row draws and what F6 plays.
TEST_F(ViewEditor, ComparesWithARecordingAndExportsThePicture) {
    open(phrase(80));
    // A recording of the chain itself, through the command line.
    std::string wav = (dir / "rec.wav").string();
    // Each path stands in single quotes for the shell, so a space in the temporary directory's
    // name does not split it.
    std::string cmd = "'" BRANTHOLM_CLI "' render '" + (dir / "c.lpc").string() + "' '" + wav + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(sound_view_compare(QString::fromStdString(wav)));
    ASSERT_NE(view->compare(), nullptr);
    EXPECT_EQ(view->compare()->recording.rate, 8000);
    EXPECT_FALSE(view->layout().compare.isEmpty());

    // The recording row shows the same sound at the same times as the chain's.
    QImage picture = view->picture();
    SoundViewLayout l = view->layout();
    // Looks at every fourth column and asks of both rows whether anything in it is lit, meaning a
    // grey above 90. The rows may differ in height, so columns are compared as lit or dark rather
    // than pixel by pixel.
    int lit_same = 0, columns = 0;
    for (int x = l.plot.left(); x < l.plot.right(); x += 4) {
        auto lit = [&](const QRect& r) {
            int most = 0;
            for (int y = r.top(); y <= r.bottom(); y += 2) most = std::max(most, qGray(picture.pixel(x, y)));
            return most > 90;
        };
        columns++;
        lit_same += lit(l.compare) == lit(l.spectrum);
    }
    // More than nine columns in ten must agree: out of 200, at least 181.
    EXPECT_GT(lit_same, columns * 9 / 10);

    // F6 plays the recording on a device of its own: its samples, at its own rate; Stop
    // (the editor's) stops it at once.
    played.clear();
    ASSERT_TRUE(action("view.play_recording")->isEnabled());
    keys("F6");
    ui_wait(20);
    size_t count = view->compare()->recording.samples.size();
    // Waits for the end of playback but gives up after 2000 turns of 5 ms, about ten seconds, so
    // that a device that never finishes fails the test instead of hanging it.
    for (int i = 0; i < 2000 && sample_playing(); i++) ui_wait(5);
    // Playback yields one sample fewer than the recording holds, which is why the loop below stops
    // at i + 1 < count.
    ASSERT_EQ(played.size(), count - 1);
    std::vector<uint8_t> rendered;
    render_chain(rendered, ChipId::tms5220);
    int close = 0;
    // One step of the 8-bit scale is allowed per sample, as the sound went through a file and
    // back, and 99 samples in 100 must lie within it.
    for (size_t i = 0; i + 1 < count; i++) close += std::abs(played[i] - rendered[i]) <= 1;
    EXPECT_GT(close, static_cast<int>(count * 99 / 100));
    // Held on the device, it stops at once when the chain starts (F5) or stops.
    wave_out_select(WaveBackend::Headless, HeadlessPace::Manual);
    // At the manual pace the recording does not run out by itself, so when sample_playing turns
    // false it is the key or the stop that ended it.
    keys("F6");
    EXPECT_TRUE(sample_playing());
    keys("F5");
    EXPECT_FALSE(sample_playing());
    keys("F6");
    EXPECT_TRUE(sample_playing());
    stop_playback();
    EXPECT_FALSE(sample_playing());
    wave_out_select(WaveBackend::Headless, HeadlessPace::Instant);

    // The answer is queued first because the box about the missing file comes up inside the call
    // below.
    ui_answer_box("OK");
    EXPECT_FALSE(sound_view_compare(QString::fromStdString((dir / "missing.wav").string())));
    EXPECT_NE(view->compare(), nullptr);  // the old recording stays

    std::string png = (dir / "view.png").string();
    ASSERT_TRUE(sound_view_export(QString::fromStdString(png)));
    // The picture is read back from disk, so the check covers the file as written and not just the
    // call's result.
    QImage saved(QString::fromStdString(png));
    EXPECT_EQ(saved.size(), view->pictureRect().size());
}

TEST_F(ViewEditor, TheViewReadsTheChainAsTheDocumentsChip) {
    open(phrase(30));
    EXPECT_EQ(view->analysis()->sound.chip, ChipId::tms5220);
    action("chip.tms5100")->trigger();  // Puce > TMS5100: the bytes are read again in its layout
    ui_wait(5);
    sound_view_settle();
    EXPECT_EQ(view->analysis()->sound.chip, ChipId::tms5100);
    // The count comes from the frame table and not from the 30 frames put in: the same bytes read
    // in another layout can make another number of frames. The one added is the stop frame.
    EXPECT_EQ(view->analysis()->sound.frames.size(), static_cast<size_t>(frame_table.frame_count) + 1);
    // Jouer la sélection reads the frames as that chip too.
    select(4);
    std::vector<uint8_t> whole;
    // The expected sound is cut out of a render of the whole chain, so frame 4 must sound as it
    // does in its place, with the synthesis state the frames before it leave.
    render_chain(whole, ChipId::tms5100);
    played.clear();
    keys("Shift+Space");
    ui_wait(20);
    EXPECT_TRUE(played == std::vector<uint8_t>(whole.begin() + 4 * FRAME_SAMPLES, whole.begin() + 5 * FRAME_SAMPLES));
}

// Positions are taken before and after the window grows by 200 by 150 pixels. The height goes to
// the list and the width to the view.
TEST_F(ViewEditor, WindowGrowsAndTheTemplateControlsKeepTheirPlaces) {
    QWidget* window = widgetOf(dlg);
    UiRect play = ui_rect(dlg, ID_PLAY), list = ui_rect(dlg, ID_FRAME_LIST), browse = ui_rect(dlg, ID_BROWSE);
    window->resize(window->width() + 200, window->height() + 150);
    ui_wait(10);
    UiRect play2 = ui_rect(dlg, ID_PLAY), list2 = ui_rect(dlg, ID_FRAME_LIST), browse2 = ui_rect(dlg, ID_BROWSE);
    EXPECT_EQ(browse2.x, browse.x);
    EXPECT_EQ(browse2.y, browse.y);
    EXPECT_EQ(list2.h, list.h + 150);  // the list takes the extra height
    EXPECT_EQ(list2.w, list.w);
    EXPECT_EQ(play2.y, play.y + 150);  // the buttons stay under it
    EXPECT_EQ(play2.x, play.x);
    EXPECT_GE(view->x(), list2.x + list2.w);  // the view beside the list takes the width
    EXPECT_EQ(view->x() + view->width() + 6, window->width());
}

}  // namespace

TEST_F(ViewEditor, TheRecordingGoesWithANewDocumentAndWithRetirerLEnregistrement) {
    open(phrase(40));
    std::vector<float> recording(40 * FRAME_SAMPLES, 0.25f);
    // A failed ASSERT leaves only the lambda, not the test. The menu is refreshed before its item
    // is read, since the item's state depends on whether a recording is there.
    auto compare = [&] {
        ASSERT_TRUE(sound_view_compare_samples(QStringLiteral("rec.wav"), recording, 8000));
        refresh_menu_items();
        ASSERT_TRUE(action("view.remove_recording")->isEnabled());
    };
    compare();
    // Another chain opened, then the same file again: the recording is not drawn over it
    // nor in its picture.
    for (const std::string& name : {std::string("other.lpc"), std::string("other.lpc")}) {
        load(put(name, encoded(phrase(20))));
        sound_view_settle();
        EXPECT_EQ(view->compare(), nullptr) << name;
        EXPECT_TRUE(view->layout().compare.isEmpty()) << name;
        // Puts a recording back for the next pass, so that loading the same name again also has
        // one to remove. After the last pass it is the one the menu item takes away.
        compare();
    }
    EXPECT_EQ(plain_text(action("view.remove_recording")), "Retirer l'enregistrement");
    action("view.remove_recording")->trigger();
    ui_wait(5);
    EXPECT_EQ(view->compare(), nullptr);
    EXPECT_TRUE(view->layout().compare.isEmpty());
    EXPECT_FALSE(action("view.remove_recording")->isEnabled());
    EXPECT_FALSE(action("view.play_recording")->isEnabled());
}

TEST_F(ViewEditor, TheZoomKeysWorkWhereverTheFocusIsButInATextField) {
    open(phrase(400));
    const double whole = view->state().samples_per_pixel;
    for (int id : {ID_FRAME_LIST, ID_PLAY}) {
        reinterpret_cast<QWidget*>(GetDlgItem(dlg, id))->setFocus();
        keys("+");
        // One key press must zoom by more than 1.4.
        EXPECT_LT(view->state().samples_per_pixel, whole / 1.4) << id;
        keys("0");
        EXPECT_DOUBLE_EQ(view->state().samples_per_pixel, whole) << id;
        keys("+");
        keys("-");
        // A step in and a step out cancel each other and end at the whole chain again.
        EXPECT_DOUBLE_EQ(view->state().samples_per_pixel, whole) << id;
    }
    // Typed into a field, the characters are the field's.
    auto* energy = reinterpret_cast<QWidget*>(GetDlgItem(dlg, ID_ENERGY));
    energy->setFocus();
    QTest::keyClicks(energy, QStringLiteral("+0"));
    EXPECT_DOUBLE_EQ(view->state().samples_per_pixel, whole);
}

// The row selected before Shift is pressed is the anchor and stays the range's first frame: from
// row 2, three steps down give 2 to 5, one up gives 2 to 4, and a click on row 8 gives 2 to 8.
TEST_F(ViewEditor, ShiftWithAClickOrAnArrowExtendsTheListsSelection) {
    open(phrase(40));
    auto* list = qobject_cast<QAbstractItemView*>(reinterpret_cast<QWidget*>(GetDlgItem(dlg, ID_FRAME_LIST)));
    ASSERT_NE(list, nullptr);
    select(2);
    list->setFocus();
    for (int i = 0; i < 3; i++) QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    ui_wait(5);
    // Here the current row follows the moving end of the range, unlike after a drag in the view,
    // where it is the first frame.
    EXPECT_EQ(list_selection, 5);
    EXPECT_EQ(document_frame_range().first, 2);
    EXPECT_EQ(document_frame_range().last, 5);
    QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(document_frame_range().last, 4);
    QRect row8 = list->visualRect(list->model()->index(8, 0));
    // visualRect gives viewport coordinates, so the click is sent to the viewport and not to the
    // list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, row8.center());
    ui_wait(5);
    EXPECT_EQ(document_frame_range().first, 2);
    EXPECT_EQ(document_frame_range().last, 8);
    // A click without Shift is one line again.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    ui_wait(5);
    int32_t first = 0, last = 0;
    // With one row selected, selected_frames still succeeds and gives that row as both ends.
    ASSERT_TRUE(selected_frames(&first, &last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
}

TEST_F(DesktopEditor, EachMenuHasItsOwnAccessKeyAndTheListHeaderExplainsItsSigns) {
    std::set<QChar> seen;
    for (QAction* menu : desktop_menu_bar()->actions()) {
        const QString text = menu->text();
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        ASSERT_GE(at, 0) << text.toStdString();
        // The access key is the letter after the ampersand, lower-cased because the case makes no
        // difference to the key. insert reports false for a letter already in the set, so two
        // menus sharing one fail here.
        EXPECT_TRUE(seen.insert(text.at(at + 1).toLower()).second) << text.toStdString();
    }
    // Stays empty if no header label is found, and then every search below fails.
    std::string tip;
    for (QLabel* label : window()->findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("trame ener"))) tip = label->toolTip().toStdString();
    for (const char* sign : {"rep :", "<> :", "_ :"}) EXPECT_NE(tip.find(sign), std::string::npos) << sign;
}

TEST_F(ViewEditor, TheListAndTheViewShareASplitterAndToutAfficherStaysAfterAResize) {
    open(phrase(400));
    auto* splitter = window()->findChild<QSplitter*>(QStringLiteral("list_view_splitter"));
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_EQ(splitter->widget(1), view);
    // Dragged right by 120 pixels: the list gets them, the view gives them.
    UiRect list = ui_rect(dlg, ID_FRAME_LIST);
    QList<int> sizes = splitter->sizes();
    const int view_width = view->width();
    // What one side gains the other loses, so the sum of the sizes is unchanged and the splitter
    // has nothing left to share out.
    splitter->setSizes({sizes[0] + 120, sizes[1] - 120});
    ui_wait(10);
    EXPECT_EQ(ui_rect(dlg, ID_FRAME_LIST).w, list.w + 120);
    EXPECT_EQ(view->width(), view_width - 120);

    // Tout afficher, then the window resized: still the whole chain.
    action("view.fit")->trigger();
    // The number of samples across the plot. While the whole chain is shown this product stays
    // constant and the samples per pixel give way: 80000 samples take 100 per pixel on 800 pixels
    // and 80 on 1000.
    const double total = view->state().samples_per_pixel * view->layout().plot.width();
    for (int grow : {300, -200}) {
        window()->resize(window()->width() + grow, window()->height());
        ui_wait(10);
        EXPECT_DOUBLE_EQ(view->state().samples_per_pixel * view->layout().plot.width(), total) << grow;
        EXPECT_EQ(view->state().first_sample, 0.0);
    }
    // Zoomed in, a resize keeps the zoom.
    action("view.zoom_in")->trigger();
    // Once zoomed in it is the other way round: the samples per pixel stay and a wider plot shows
    // more of the chain.
    const double zoomed = view->state().samples_per_pixel;
    window()->resize(window()->width() + 100, window()->height());
    ui_wait(10);
    EXPECT_DOUBLE_EQ(view->state().samples_per_pixel, zoomed);
}
