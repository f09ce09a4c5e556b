// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/model_marks.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QStringList>
#include <QToolTip>
#include <QHelpEvent>
#include <QAbstractItemView>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "chain/chain_format.h"
#include "desktop/sound_view_editor.h"
#include "desktop/sound_view_widget.h"
#include "platform/qt/dialog_window.h"
#include "editor/document.h"
#include "editor/document_change.h"
#include "editor/model_playback.h"
#include "hardware/model_trace.h"

namespace {

// Renders the open chain through the editor's playback model on a worker thread, then shows which
// frames clip or wrap. One MarksFollower, reached through the pointer `follower`, compares the
// marks it shows with the present chain, chip and model, starts a render when they differ and
// publishes the result back on the window's thread. The overlay, the row tint, the tooltips and
// the status text all read that published result. Until model_marks_attach() has created the
// follower, and until a first render is published, they find no marks and draw or return nothing.
const QColor CLIP_COLOUR(0xff, 0xb0, 0x20);  // amber
const QColor WRAP_COLOUR(0xff, 0x30, 0x30);  // red
const QColor STRIP_BACKGROUND(0x20, 0x20, 0x28);

// Marks read at a fixed volume: they do not depend on it.
constexpr int MARK_VOLUME = 4;

// The result of one render. Once published through show() it is held as const, so the drawing code
// reads it without a lock. `model` and `chip` record what it was rendered for, so changed() can
// tell when it is out of date.
struct Marks {
    PlaybackModel model = PlaybackModel::brantholm;
    ChipId chip = ChipId::tms5220;
    std::vector<FrameMarks> frames;
    int32_t full_scale = 0;  // the model's full scale; 0: the peaks are not known
};

// Wrapping outranks clipping: a frame with both is red. A frame with neither gives an invalid
// QColor, which the callers test with isValid() before drawing.
QColor mark_colour(const FrameMarks& m) {
    if (m.wrapped > 0) return WRAP_COLOUR;
    if (m.clipped > 0) return CLIP_COLOUR;
    return {};
}

// Drawn over the sound view, repainted with it.
class MarksOverlay final : public QWidget {
  public:
    explicit MarksOverlay(SoundView* view) : QWidget(view), m_view(view) {
        setObjectName(QStringLiteral("model_marks_overlay"));
        // The overlay covers the whole view, so without this it would take the clicks meant for
        // the view underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(view->rect());
        view->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // No layout manages the overlay; it copies the view's size on each resize. Returning false
        // lets the view go on to handle the event itself.
        if (watched == m_view && event->type() == QEvent::Resize) setGeometry(m_view->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override;

  private:
    SoundView* m_view;
};

// Its fields belong to the window's thread, apart from the trace that a running worker updates.
// The worker gets its own copy of the bytes and its own Marks, and hands the result back with a
// queued call.
class MarksFollower final : public QObject {
  public:
    MarksFollower(QWidget* window, SoundView* view) : QObject(window), m_view(view) {
        m_overlay = new MarksOverlay(view);
        m_overlay->show();
        auto* line = new QWidget(window);
        line->setObjectName(QStringLiteral("model_marks_line"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(8, 0, 8, 4);
        m_status = new QLabel(line);
        m_status->setObjectName(QStringLiteral("model_marks_status"));
        row->addWidget(m_status, 1);
        row->addWidget(legend_entry(line, CLIP_COLOUR, QString::fromUtf8("sature : la sortie dépasse la pleine échelle")));
        row->addWidget(legend_entry(line, WRAP_COLOUR, QString::fromUtf8("siffle : une valeur déborde et se replie")));
        if (auto* dialog = qobject_cast<DialogWindow*>(window)) dialog->frameLayout()->addWidget(line);
        // The marks are made again when the document says its bytes, its chip or the
        // document itself changed, and when the model changes (model_marks_follow); the
        // overlay is drawn again when the view's analysis is new (it places the frames).
        m_listening = document_listen([this](unsigned changed) {
            // Any announcement ends the note, but only the three kinds tested next make the marks
            // out of date.
            m_note.clear();
            if (changed & (DocumentChange::bytes | DocumentChange::chip | DocumentChange::file)) m_changed = true;
            later();
        });
        connect(view, &SoundView::analysisChanged, this, [this] { m_overlay->update(); });
    }
    ~MarksFollower() override {
        // The worker uses `this`, and destroying a std::thread that is still joinable ends the
        // program, so closing the window waits for a running render. A result queued but not yet
        // delivered is dropped by Qt along with this object.
        if (m_worker.joinable()) m_worker.join();
    }

    void follow() {
        // One render at a time. A change that comes during a render stays on record, and the end
        // of that render calls follow() again.
        if (!m_busy && changed()) start();
        showStatus();
    }

    bool settled() const { return !m_busy && !changed(); }
    // The pointer holds until the next show(), which can free the marks: use it at once and don't
    // keep it.
    const Marks* shown() const { return m_shown.get(); }

    void note(const QString& text) {
        m_note = text;
        showStatus();
    }

  private:
    static QWidget* legend_entry(QWidget* parent, const QColor& colour, const QString& text) {
        auto* entry = new QLabel(parent);
        entry->setObjectName(colour == CLIP_COLOUR ? QStringLiteral("legend_clip") : QStringLiteral("legend_wrap"));
        entry->setTextFormat(Qt::RichText);
        entry->setText(QStringLiteral("<span style=\"background:%1\">&nbsp;&nbsp;&nbsp;</span>&nbsp;%2")
                           .arg(colour.name(), text.toHtmlEscaped()));
        return entry;
    }

    // Once the events of the change have run (a command announces several times).
    void later() {
        // The first announcement queues a follow() and the others return here. The flag drops
        // before follow() runs, so an announcement made from inside it can queue another.
        if (m_queued) return;
        m_queued = true;
        QTimer::singleShot(0, this, [this] {
            m_queued = false;
            follow();
        });
    }

    bool changed() const {
        // With no chain open, the work left is to take down marks still shown; once they are gone
        // there is nothing to do.
        if (!chain_is_open()) return m_shown != nullptr;
        return m_changed || !m_shown || m_shown->model != editor_model() || m_shown->chip != document_chip();
    }

    void start() {
        // Cleared before the bytes are copied, so a change during the render sets it again and is
        // not lost. With the chain closed nothing is lost either: on reopening, the null m_shown
        // is enough to make changed() true.
        m_changed = false;
        if (!chain_is_open()) {
            show(nullptr);
            return;
        }
        auto next = std::make_shared<Marks>();
        next->model = editor_model();
        next->chip = document_chip();
        // Every model renders over a voice of its own (the synthesizer's noise seeded as
        // playback seeds it, as check and Adoucir judge): any thread.
        m_busy = true;
        // The worker reads this copy, since the document can be edited while it runs.
        std::vector<uint8_t> bytes(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length);
        // The last render is brought up to date: only the frames from the first one the
        // change reached are played again. Only the worker touches the trace while it runs.
        m_worker = std::thread([this, next, trace = m_trace, bytes = std::move(bytes)] {
            model_trace_update({next->model, next->chip, MARK_VOLUME, PLAYBACK_NOISE_SEED}, bytes.data(),
                               static_cast<int64_t>(bytes.size()), *trace);
            // Copied out of the trace, because the next render updates the trace in place while
            // these marks may still be on screen.
            next->frames = trace->render.frames;
            next->full_scale = trace->render.full_scale;
            // The rest runs on the window's thread. By then the worker has little left to do, so
            // the join is brief. It is needed before start() can assign a new thread to m_worker:
            // assigning over a joinable one ends the program.
            QMetaObject::invokeMethod(this, [this, next] {
                m_worker.join();
                m_busy = false;
                show(next);
                follow();  // a change that came while the worker ran
            }, Qt::QueuedConnection);
        });
    }

    void show(std::shared_ptr<const Marks> marks) {
        m_shown = std::move(marks);
        m_overlay->update();
        // The list's rows are tinted from these marks too, and nothing else tells the list that
        // they changed.
        if (auto* items = m_view->window()->findChild<QAbstractScrollArea*>(QStringLiteral("900")))
            items->viewport()->update();
        showStatus();
    }

    void showStatus() {
        QString text = model_marks_status();
        // A note N and a count text T read "N  —  T"; with no count text, N stands alone.
        if (!m_note.isEmpty()) text = m_note + (text.isEmpty() ? QString() : QStringLiteral("  \u2014  ") + text);
        if (m_status->text() != text) m_status->setText(text);
    }

    SoundView* m_view;
    MarksOverlay* m_overlay;
    QLabel* m_status;
    DocumentListening m_listening;
    std::shared_ptr<const Marks> m_shown;
    std::shared_ptr<ModelTrace> m_trace = std::make_shared<ModelTrace>();  // the render the marks come from
    std::thread m_worker;
    bool m_busy = false;
    bool m_changed = true;
    bool m_queued = false;
    QString m_note;  // what the last command said about itself
};

// Turns null by itself when the window destroys the follower, so the functions below need no more
// than a null test.
QPointer<MarksFollower> follower;

void MarksOverlay::paintEvent(QPaintEvent*) {
    const Marks* marks = follower ? follower->shown() : nullptr;
    const ChainAnalysis* a = m_view->analysis();
    if (!marks || !a || a->sound.frames.empty()) return;
    QPainter p(this);
    const SoundViewLayout l = m_view->layout();
    p.setClipRect(l.plot);
    // The strip shows the model's marks alone.
    p.fillRect(l.clips, STRIP_BACKGROUND);
    // Neighbouring frames of one colour are drawn as one run: zoomed out, many frames share
    // a pixel column, and each is not blended over the others.
    QColor run;
    int run_x0 = 0, run_x1 = 0;
    auto draw = [&] {
        // Nothing is pending before the first marked frame, so the first call draws nothing.
        if (!run.isValid()) return;
        p.fillRect(QRect(run_x0, l.clips.top(), run_x1 - run_x0, l.clips.height()), run);
        // Solid in the strip, but translucent over the waveform so that it still shows through.
        QColor tint = run;
        tint.setAlpha(60);
        p.fillRect(QRect(run_x0, l.wave.top(), run_x1 - run_x0, l.wave.height()), tint);
    };
    // The marks and the view's analysis are renewed separately and can differ in length for a
    // while; the frames both have are drawn.
    const auto n = std::min(marks->frames.size(), a->sound.frames.size());
    for (size_t i = 0; i < n; i++) {
        QColor c = mark_colour(marks->frames[i]);
        if (!c.isValid()) continue;
        const double first = a->sound.frames[i].first_sample;
        int x0 = static_cast<int>(m_view->xAtSample(first));
        // At least one pixel wide. Zoomed out, a frame from 100.2 to 100.7 would truncate to 100
        // at both ends and vanish; here it covers 100 to 101.
        int x1 = std::max(x0 + 1, static_cast<int>(m_view->xAtSample(first + FRAME_SAMPLES)));
        if (x1 < l.plot.left() || x0 > l.plot.right()) continue;
        // Touching counts as joined: 10 to 14 followed by 14 to 18 in one colour becomes a single
        // run from 10 to 18, tinted once.
        if (c == run && x0 <= run_x1) {
            run_x1 = std::max(run_x1, x1);
            continue;
        }
        draw();
        run = c;
        run_x0 = x0;
        run_x1 = x1;
    }
    // The last run is still pending when the loop ends.
    draw();
}

}  // namespace

namespace {

// A row's tooltip: why its frame is marked.
class RowReasons final : public QObject {
  public:
    RowReasons(QAbstractItemView* list) : QObject(list), m_list(list) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto* help = static_cast<QHelpEvent*>(event);
        // The filter sits on the list's viewport, so the position is already in the coordinates
        // indexAt() expects. The row number is the frame number.
        QModelIndex at = m_list->indexAt(help->pos());
        QString reason = at.isValid() ? model_marks_reason(at.row()) : QString();
        if (reason.isEmpty()) {
            // Takes down the tip of a marked row when the mouse has moved on to an unmarked one.
            QToolTip::hideText();
            event->ignore();
        } else {
            // Given the row's rectangle, Qt hides the tip once the mouse leaves the row.
            QToolTip::showText(help->globalPos(), reason, m_list->viewport(), m_list->visualRect(at));
        }
        return true;
    }

  private:
    QAbstractItemView* m_list;
};

}  // namespace

void model_marks_attach(QWidget* window, SoundView* view) {
    // A second call does nothing while a follower lives. After its window is gone the pointer is
    // null and attaching works again.
    if (follower || !window || !view) return;
    follower = new MarksFollower(window, view);
    if (auto* list = window->findChild<QAbstractItemView*>(QStringLiteral("900")))
        list->viewport()->installEventFilter(new RowReasons(list));
}

const FrameMarks* model_marks_of(int frame) {
    const Marks* marks = follower ? follower->shown() : nullptr;
    // The negative test comes before the cast, which would turn -1 into a huge index. The pointer
    // returned goes into the marks shown and ends with them.
    if (!marks || frame < 0 || static_cast<size_t>(frame) >= marks->frames.size()) return nullptr;
    return &marks->frames[static_cast<size_t>(frame)];
}

QString marks_status_text(int clipping, int wrapping) {
    if (clipping == 0 && wrapping == 0) return QString::fromUtf8("Aucune trame ne sature ni ne siffle");
    // Zero takes the singular, as in French: 0 and 2 give "0 trame sature, 2 sifflent".
    QString clips = clipping > 1 ? QString::fromUtf8("%1 trames saturent") : QString::fromUtf8("%1 trame sature");
    QString wraps = wrapping > 1 ? QString::fromUtf8("%1 sifflent") : QString::fromUtf8("%1 siffle");
    return clips.arg(clipping) + QStringLiteral(", ") + wraps.arg(wrapping);
}

QString model_marks_status() {
    const Marks* marks = follower ? follower->shown() : nullptr;
    if (!marks || !chain_is_open()) return {};
    int clipping = 0, wrapping = 0;
    for (const FrameMarks& m : marks->frames) {
        // Each comparison adds 0 or 1, so this counts frames, not samples; a frame with both
        // faults counts on both sides.
        clipping += m.clipped > 0;
        wrapping += m.wrapped > 0;
    }
    return marks_status_text(clipping, wrapping);
}

void model_marks_follow() {
    if (follower) follower->follow();
}

void model_marks_note(const QString& text) {
    if (follower) follower->note(text);
}

QString marks_reason(const FrameMarks& m, int32_t full_scale) {
    QStringList said;
    if (m.clipped > 0) {
        QString clip = QString::fromUtf8("sature : %1 échantillon%2").arg(m.clipped).arg(m.clipped > 1 ? QStringLiteral("s") : QString());
        // A peak of 1060 over a full scale of 100 gives "dépassement 10,6×". Without a known full
        // scale the ratio is left out, which also avoids dividing by zero.
        if (full_scale > 0 && m.peak > 0)
            clip += QString::fromUtf8(", dépassement %1×")
                        .arg(QLocale(QLocale::French).toString(static_cast<double>(m.peak) / full_scale, 'f', 1));
        said << clip;
    }
    if (m.wrapped > 0) said << QString::fromUtf8("siffle : l'accumulateur déborde");
    return said.join(QLatin1Char('\n'));
}

QString model_marks_reason(int frame) {
    const Marks* marks = follower ? follower->shown() : nullptr;
    const FrameMarks* m = model_marks_of(frame);
    // `marks` is not null when `m` is not, since `m` points into it.
    return m ? marks_reason(*m, marks->full_scale) : QString();
}

int model_marks_next(int from, int step) {
    const Marks* marks = follower ? follower->shown() : nullptr;
    if (!marks || step == 0) return -1;
    const int n = static_cast<int>(marks->frames.size());
    // `from` itself is not tested: -1 with step 1 starts at frame 0, and the frame count with step
    // -1 starts at the last frame. The search stops at either end without wrapping round.
    for (int i = from + step; i >= 0 && i < n; i += step) {
        const FrameMarks& m = marks->frames[static_cast<size_t>(i)];
        if (m.clipped > 0 || m.wrapped > 0) return i;
    }
    return -1;
}

void model_marks_settle() {
    sound_view_settle();
    if (!follower) return;
    QElapsedTimer limit;
    limit.start();
    follower->follow();
    // Gives up after 10 seconds, so the marks may still be behind on return. The follower is
    // tested again on each turn because the events processed can destroy it.
    while (follower && !follower->settled() && limit.elapsed() < 10000) {
        // The worker's result arrives as a queued call, so without this the loop would not see a
        // render finish.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        sound_view_follow();
        if (follower) follower->follow();
    }
}

void model_marks_paint_row(QPainter* painter, const QRect& rect, int row) {
    const FrameMarks* m = model_marks_of(row);
    if (!m) return;
    QColor c = mark_colour(*m);
    if (!c.isValid()) return;
    QColor tint = c;
    // Translucent over the whole row, then an opaque bar 4 pixels wide at its left edge.
    tint.setAlpha(90);
    painter->fillRect(rect, tint);
    painter->fillRect(QRect(rect.left(), rect.top(), 4, rect.height()), c);
}
