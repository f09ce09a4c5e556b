// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/sound_view_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "synth/frame_synth.h"

namespace {

// Shows the picture of a chain and turns mouse, wheel, keys, scroll bar and dB boxes into changes
// of one SoundViewState, which the layout, time mapping and painting functions read. Position and
// zoom are held as the chain sample at the left edge and the samples per pixel. Where both run,
// clampPosition comes before syncScrollBar, since the bar's value is taken from the clamped
// position. Clicks and drags set the selection here and are reported through signals. Analysis and
// comparison are shared, read-only data; without an analysis a message is painted instead.
constexpr double MIN_SAMPLES_PER_PIXEL = 0.05;  // 20 pixels per sample
constexpr int SCROLL_UNITS = 100000;            // scroll bar steps over the whole chain

}  // namespace

SoundView::SoundView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sound_view"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 160);
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The stretch keeps the space above the controls free, where paintEvent draws the picture
    // directly on this widget.
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setObjectName(QStringLiteral("sound_view_scroll"));
    row->addWidget(m_scroll, 1);
    row->addWidget(new QLabel(QStringLiteral("dB"), this));
    m_floor = new QSpinBox(this);
    m_ceiling = new QSpinBox(this);
    m_floor->setObjectName(QStringLiteral("sound_view_db_floor"));
    m_ceiling->setObjectName(QStringLiteral("sound_view_db_ceiling"));
    m_floor->setRange(-120, -10);
    m_ceiling->setRange(-100, 0);
    // Set before the signals are connected, so building the widget does not run range_changed.
    m_floor->setValue(static_cast<int>(m_state.db_floor));
    m_ceiling->setValue(static_cast<int>(m_state.db_ceiling));
    m_floor->setToolTip(QStringLiteral("Niveau le plus sombre du spectrogramme (dB)"));
    m_ceiling->setToolTip(QStringLiteral("Niveau le plus clair du spectrogramme (dB)"));
    row->addWidget(m_floor);
    row->addWidget(m_ceiling);
    column->addLayout(row);
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        // syncScrollBar's own changes to the bar arrive here too; without this test the bar's
        // rounded value would overwrite the exact position.
        if (m_syncing) return;
        // With 160000 samples, bar value 25000 of 100000 gives sample 40000.
        m_state.first_sample = value / static_cast<double>(SCROLL_UNITS) * totalSamples();
        clampPosition();
        update();
    });
    auto range_changed = [this] {
        // The floor used is at least 10 dB under the ceiling: boxes at -20 and -25 give a floor of
        // -35, while the floor box still shows -20.
        m_state.db_floor = static_cast<float>(std::min(m_floor->value(), m_ceiling->value() - 10));
        m_state.db_ceiling = static_cast<float>(m_ceiling->value());
        update();
    };
    connect(m_floor, qOverload<int>(&QSpinBox::valueChanged), this, range_changed);
    connect(m_ceiling, qOverload<int>(&QSpinBox::valueChanged), this, range_changed);
}

QRect SoundView::pictureRect() const {
    int bar = m_scroll->sizeHint().height() + 4;
    return QRect(0, 0, width(), std::max(1, height() - bar));
}

SoundViewLayout SoundView::layout() const {
    return sound_view_layout(pictureRect(), m_compare != nullptr, m_state.envelope_panel);
}

double SoundView::xAtSample(double sample) const { return x_at_sample(layout(), m_state, sample); }

// At least one frame's worth, even with no analysis or an empty one, because syncScrollBar divides
// by it.
double SoundView::totalSamples() const {
    return m_analysis ? std::max<double>(FRAME_SAMPLES, static_cast<double>(m_analysis->sound.samples.size()))
                      : FRAME_SAMPLES;
}

void SoundView::setAnalysis(std::shared_ptr<const ChainAnalysis> analysis, bool fit) {
    // The old length has to be taken before the pointer is replaced.
    double before = totalSamples();
    const bool other = analysis != m_analysis;
    m_analysis = std::move(analysis);
    // Sent once the new pointer is in place, so a slot that calls analysis() gets the new one;
    // position and zoom are not yet adjusted at that moment.
    if (other) emit analysisChanged();
    // m_fitted is false until the first fit, so the first analysis is fitted whatever `fit` says.
    if (fit || !m_fitted || std::abs(totalSamples() - before) > FRAME_SAMPLES) {
        fitAll();
        m_fitted = true;
    } else {
        clampPosition();
        syncScrollBar();
        update();
    }
}

void SoundView::setCompare(std::shared_ptr<const CompareAnalysis> compare) {
    m_compare = std::move(compare);
    update();
}

void SoundView::setSelection(int first, int last, bool reveal) {
    m_state.selection_first = first;
    // A negative first clears both ends, and a last below first is raised to first.
    m_state.selection_last = first < 0 ? -1 : std::max(first, last);
    if (reveal && first >= 0) {
        SoundViewLayout l = layout();
        double a = static_cast<double>(first) * FRAME_SAMPLES;
        // The last frame is included, so its end is the start of the next: frames 3..4 run from 3
        // to 5 frame lengths.
        double b = static_cast<double>(m_state.selection_last + 1) * FRAME_SAMPLES;
        double view = l.plot.width() * m_state.samples_per_pixel;
        if (a < m_state.first_sample || b > m_state.first_sample + view) {
            // Puts the middle of the selection in the middle of the view. A selection wider than
            // the view sticks out on both sides.
            m_state.first_sample = (a + b) / 2 - view / 2;
            clampPosition();
            syncScrollBar();
        }
    }
    update();
}

void SoundView::setCursorSample(int64_t sample) {
    if (sample == m_state.cursor_sample) return;
    m_state.cursor_sample = sample;
    if (sample >= 0) {
        // Pages along with the sound.
        double view = layout().plot.width() * m_state.samples_per_pixel;
        auto s = static_cast<double>(sample);
        if (s < m_state.first_sample || s > m_state.first_sample + view) {
            // The cursor lands 5% in from the left edge: with 10000 samples in view and the cursor
            // at 30100, the view starts at 29600.
            m_state.first_sample = s - view * 0.05;
            clampPosition();
            syncScrollBar();
        }
    }
    update();
}

// A factor above 1 zooms in, and the sample under anchor_x stays there unless clamping moves it.
// For sample 50000 at 100 pixels from the left, going from 200 to 100 samples per pixel moves the
// start from 30000 to 40000.
void SoundView::zoom(double factor, double anchor_x) {
    SoundViewLayout l = layout();
    // Must be read while the old scale and position are still in the state.
    double anchor = sample_at_x(l, m_state, anchor_x);
    double widest = totalSamples() / l.plot.width();
    m_state.samples_per_pixel = std::clamp(m_state.samples_per_pixel / factor, MIN_SAMPLES_PER_PIXEL, widest);
    m_state.first_sample = anchor - (anchor_x - l.plot.left()) * m_state.samples_per_pixel;
    // Zooming out to the limit counts as showing the whole chain, so later resizes refit it;
    // zooming in ends that.
    m_wholeShown = m_state.samples_per_pixel >= widest;
    clampPosition();
    syncScrollBar();
    update();
}

void SoundView::fitAll() {
    SoundViewLayout l = layout();
    m_state.first_sample = 0;
    m_state.samples_per_pixel = totalSamples() / l.plot.width();
    m_wholeShown = true;
    syncScrollBar();
    update();
}

void SoundView::clampPosition() {
    double view = layout().plot.width() * m_state.samples_per_pixel;
    // The latest start puts the chain's end at the right edge. When the view is longer than the
    // chain, the start is 0.
    m_state.first_sample = std::clamp(m_state.first_sample, 0.0, std::max(0.0, totalSamples() - view));
}

void SoundView::syncScrollBar() {
    m_syncing = true;
    double view = layout().plot.width() * m_state.samples_per_pixel;
    // The page is the visible share of the chain: 40000 of 160000 samples give a page of 25000 and
    // a range of 0 to 75000, whose end matches the latest start, sample 120000.
    int page = static_cast<int>(std::min<double>(SCROLL_UNITS, view / totalSamples() * SCROLL_UNITS));
    m_scroll->setPageStep(std::max(1, page));
    m_scroll->setSingleStep(std::max(1, page / 10));
    m_scroll->setRange(0, std::max(0, SCROLL_UNITS - page));
    m_scroll->setValue(static_cast<int>(m_state.first_sample / totalSamples() * SCROLL_UNITS));
    m_syncing = false;
}

// Shared by paintEvent and picture(), so the image holds what the widget shows, without the focus
// frame.
void SoundView::paintPicture(QPainter& p, const QRect& area) const {
    if (m_analysis) {
        paint_sound_view(p, area, *m_analysis, m_compare.get(), m_state);
    } else {
        p.fillRect(area, QColor(0x20, 0x20, 0x28));
        p.setPen(QColor(0xc8, 0xc8, 0xd2));
        p.drawText(area, Qt::AlignCenter, QStringLiteral("Aucune chaîne ouverte"));
    }
}

void SoundView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    paintPicture(p, pictureRect());
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 1));
        // One pixel less each way, because a 1-pixel outline is drawn just beyond the rectangle's
        // right and bottom.
        p.drawRect(pictureRect().adjusted(0, 0, -1, -1));
    }
}

QImage SoundView::picture() const {
    QImage image(pictureRect().size(), QImage::Format_RGB32);
    QPainter p(&image);
    paintPicture(p, QRect(QPoint(0, 0), image.size()));
    return image;
}

void SoundView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Refits until a first fit has been made and while the whole chain is shown. Otherwise the
    // scale stays, lowered only if the wider plot would reach past the chain: 160000 samples on
    // 1000 pixels allow at most 160 per pixel.
    if (m_analysis && (!m_fitted || m_wholeShown)) {
        fitAll();
    } else {
        double widest = totalSamples() / layout().plot.width();
        m_state.samples_per_pixel = std::min(m_state.samples_per_pixel, widest);
        clampPosition();
        syncScrollBar();
    }
}

void SoundView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || !m_analysis) return;
    SoundViewLayout l = layout();
    if (!l.plot.contains(event->position().toPoint())) return;
    int f = frame_at_x(l, m_state, *m_analysis, event->position().x());
    if (f < 0) return;
    // The fixed end of a drag; -1 means that no drag is running.
    m_dragFrom = f;
    setSelection(f, f, false);
    emit frameClicked(f);
}

void SoundView::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragFrom < 0 || !(event->buttons() & Qt::LeftButton) || !m_analysis) return;
    SoundViewLayout l = layout();
    // Holding x inside the plot lets a drag past its edge select up to the frame at that edge.
    double x = std::clamp(event->position().x(), static_cast<double>(l.plot.left()), static_cast<double>(l.plot.right()));
    int f = frame_at_x(l, m_state, *m_analysis, x);
    // Since x is inside the plot and the view never starts before 0, -1 here means past the
    // chain's end, so the last frame is taken.
    if (f < 0) f = static_cast<int>(m_analysis->sound.frames.size()) - 1;
    setSelection(std::min(m_dragFrom, f), std::max(m_dragFrom, f), false);
}

void SoundView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_dragFrom < 0) return;
    m_dragFrom = -1;
    // A selection of one frame was already reported by frameClicked on the press.
    if (m_state.selection_last > m_state.selection_first)
        emit rangeSelected(m_state.selection_first, m_state.selection_last);
}

void SoundView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of a usual wheel; finer devices give fractions.
    double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) steps = -event->angleDelta().x() / 120.0;
    if (event->modifiers() & Qt::ControlModifier) {
        // A power makes steps combine: two half notches zoom as much as one, and a notch back
        // undoes a notch forward, short of the limits.
        zoom(std::pow(1.25, steps), event->position().x());
    } else {
        double view = layout().plot.width() * m_state.samples_per_pixel;
        m_state.first_sample -= steps * view / 8;
        clampPosition();
        syncScrollBar();
        update();
    }
    event->accept();
}

void SoundView::keyPressEvent(QKeyEvent* event) {
    // Keys have no pointer position, so they zoom about the plot's centre.
    double centre = layout().plot.center().x();
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoom(1.5, centre); return;
    case Qt::Key_Minus: zoom(1 / 1.5, centre); return;
    case Qt::Key_0: fitAll(); return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        double view = layout().plot.width() * m_state.samples_per_pixel;
        m_state.first_sample += (event->key() == Qt::Key_Left ? -1 : 1) * view / 8;
        clampPosition();
        syncScrollBar();
        update();
        return;
    }
    default: QWidget::keyPressEvent(event);
    }
}
