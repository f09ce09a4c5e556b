// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's window with the desktop and its sound view, as the program shows it.
#pragma once

#include <QApplication>
#include <QImage>
#include <QTest>

#include "desktop/sound_view_editor.h"
#include "desktop/sound_view_widget.h"
#include "platform/qt/dialog_window.h"
#include "tests/desktop/desktop_fixture.h"
#include "editor/selection_play.h"

class ViewEditor : public DesktopEditor {
  protected:
    SoundView* view = nullptr;

    void SetUp() override {
        DesktopEditor::SetUp();
        document_frame_range() = {-1, -1};
        view = sound_view();
        ASSERT_NE(view, nullptr);
        // Room for a view a user would have (the offscreen screen is small).
        window()->resize(1300, 820);
        ui_wait(20);
    }

    // Loads the frames as a chain and waits for the view to show them.
    void open(const std::vector<LpcFrame>& frames) {
        load(put("c.lpc", encoded(frames)));
        sound_view_settle();
        ASSERT_NE(view->analysis(), nullptr);
    }

    // Widget x of the middle of frame f.
    int frame_x(int f) const { return static_cast<int>(view->xAtSample((f + 0.5) * FRAME_SAMPLES)); }
    int spectrum_y() const { return view->layout().spectrum.center().y(); }

    void click_view(int x) {
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(x, spectrum_y()));
        ui_wait(5);
    }
};

inline LpcFrame voiced_frame(int energy, int pitch) {
    return make_frame(energy, 0, pitch, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5});
}

inline std::vector<LpcFrame> phrase(int n) {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < n; i++) frames.push_back(i % 10 < 2 ? make_frame(0, 0, 0) : voiced_frame(6 + i % 8, 20 + i % 30));
    return frames;
}
