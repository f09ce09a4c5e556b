// SPDX-License-Identifier: GPL-3.0-or-later
// The sound view in the editor's window: the picture of sound_view_paint.h, a scroll bar
// and the dB range. Click selects a frame, a drag a range of frames; Ctrl+wheel and +/-
// zoom, 0 fits the whole chain, the wheel and the bar scroll.
#pragma once

#include <QWidget>
#include <memory>

#include "desktop/sound_view_paint.h"

class QScrollBar;
class QSpinBox;

class SoundView final : public QWidget {
    Q_OBJECT
  public:
    explicit SoundView(QWidget* parent = nullptr);

    // A new analysis of the chain; the zoom and position stay unless the chain's length
    // changed more than a frame's worth or `fit` is set.
    void setAnalysis(std::shared_ptr<const ChainAnalysis> analysis, bool fit);
    void setCompare(std::shared_ptr<const CompareAnalysis> compare);
    const ChainAnalysis* analysis() const { return m_analysis.get(); }
    const CompareAnalysis* compare() const { return m_compare.get(); }
    // Highlights frames first..last (-1: none); `reveal` scrolls them into sight.
    void setSelection(int first, int last, bool reveal);
    // The playback cursor at a chain sample (-1: none); the view follows it.
    void setCursorSample(int64_t sample);
    int64_t cursorSample() const { return m_state.cursor_sample; }

    const SoundViewState& state() const { return m_state; }
    QRect pictureRect() const;
    SoundViewLayout layout() const;
    // x in widget coordinates of a chain sample.
    double xAtSample(double sample) const;

    void zoom(double factor, double anchor_x);
    void fitAll();
    // The picture as the view shows it, at the view's size.
    QImage picture() const;

  signals:
    void frameClicked(int frame);
    void rangeSelected(int first, int last);
    // setAnalysis was given another analysis.
    void analysisChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    double totalSamples() const;
    void clampPosition();
    void syncScrollBar();
    void paintPicture(QPainter& p, const QRect& area) const;

    std::shared_ptr<const ChainAnalysis> m_analysis;
    std::shared_ptr<const CompareAnalysis> m_compare;
    SoundViewState m_state;
    QScrollBar* m_scroll;
    QSpinBox* m_floor;
    QSpinBox* m_ceiling;
    bool m_fitted = false;
    bool m_wholeShown = false;  // Tout afficher: the whole chain stays shown when the view is resized
    int m_dragFrom = -1;
    bool m_syncing = false;
};
