// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/model_marks.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "chain/chain_format.h"
#include "desktop/sound_view_editor.h"
#include "desktop/sound_view_widget.h"
#include "platform/qt/dialog_window.h"
#include "editor/document.h"
#include "editor/model_playback.h"

namespace {

const QColor CLIP_COLOUR(0xff, 0xb0, 0x20);  // amber
const QColor WRAP_COLOUR(0xff, 0x30, 0x30);  // red
const QColor STRIP_BACKGROUND(0x20, 0x20, 0x28);

// Marks read at a fixed volume: they do not depend on it.
constexpr int MARK_VOLUME = 4;

struct Marks {
    PlaybackModel model = PlaybackModel::brantholm;
    ChipId chip = ChipId::tms5220;
    std::vector<uint8_t> bytes;
    std::vector<FrameMarks> frames;
};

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
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(view->rect());
        view->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_view && event->type() == QEvent::Resize) setGeometry(m_view->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override;

  private:
    SoundView* m_view;
};

class MarksFollower final : public QObject {
  public:
    MarksFollower(QWidget* window, SoundView* view) : QObject(window), m_view(view) {
        m_overlay = new MarksOverlay(view);
        m_overlay->show();
        m_status = new QLabel(window);
        m_status->setObjectName(QStringLiteral("model_marks_status"));
        m_status->setContentsMargins(8, 0, 8, 4);
        if (auto* dialog = qobject_cast<DialogWindow*>(window)) dialog->frameLayout()->addWidget(m_status);
        connect(&m_timer, &QTimer::timeout, this, [this] { follow(); });
        m_timer.start(15);
    }
    ~MarksFollower() override {
        if (m_worker.joinable()) m_worker.join();
    }

    void follow() {
        if (!m_busy && changed()) start();
        showStatus();
    }

    bool settled() const { return !m_busy && !changed(); }
    const Marks* shown() const { return m_shown.get(); }

  private:
    // The brantholm marks come from the view's analysis: it is the chain's once settled.
    bool changed() const {
        const bool open = chain_is_open();
        if (!open) return m_shown != nullptr;
        if (!m_shown || m_shown->model != editor_model() || m_shown->chip != document_chip()) return true;
        if (editor_model() == PlaybackModel::brantholm && m_view->analysis() != m_analysis) return true;
        auto length = static_cast<size_t>(chain_buffer.chain_length);
        return length != m_shown->bytes.size() ||
               (length > 0 && std::memcmp(m_shown->bytes.data(), chain_buffer.bytes, length) != 0);
    }

    void start() {
        if (!chain_is_open()) {
            show(nullptr);
            return;
        }
        auto next = std::make_shared<Marks>();
        next->model = editor_model();
        next->chip = document_chip();
        next->bytes.assign(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length);
        if (next->model == PlaybackModel::brantholm) {
            // The synthesizer's clip count, as the view's analysis holds it.
            m_analysis = m_view->analysis();
            if (m_analysis)
                for (const FrameTrack& f : m_analysis->sound.frames) {
                    FrameMarks m;
                    m.clipped = f.clipped_samples;
                    next->frames.push_back(m);
                }
            show(std::move(next));
            return;
        }
        // The chip and talkie models are integer code over their own state: any thread.
        m_busy = true;
        m_worker = std::thread([this, next]() mutable {
            ModelRender render = model_render({next->model, next->chip, MARK_VOLUME}, next->bytes.data(),
                                              static_cast<int64_t>(next->bytes.size()));
            next->frames = std::move(render.frames);
            QMetaObject::invokeMethod(this, [this, next] {
                m_worker.join();
                m_busy = false;
                show(next);
            }, Qt::QueuedConnection);
        });
    }

    void show(std::shared_ptr<const Marks> marks) {
        m_shown = std::move(marks);
        m_overlay->update();
        if (auto* items = m_view->window()->findChild<QAbstractScrollArea*>(QStringLiteral("900")))
            items->viewport()->update();
        showStatus();
    }

    void showStatus() {
        QString text = model_marks_status();
        if (m_status->text() != text) m_status->setText(text);
    }

    SoundView* m_view;
    MarksOverlay* m_overlay;
    QLabel* m_status;
    QTimer m_timer;
    std::shared_ptr<const Marks> m_shown;
    const ChainAnalysis* m_analysis = nullptr;
    std::thread m_worker;
    bool m_busy = false;
};

QPointer<MarksFollower> follower;

void MarksOverlay::paintEvent(QPaintEvent*) {
    const Marks* marks = follower ? follower->shown() : nullptr;
    const ChainAnalysis* a = m_view->analysis();
    if (!marks || !a || a->sound.frames.empty()) return;
    QPainter p(this);
    const SoundViewLayout l = m_view->layout();
    p.setClipRect(l.plot);
    // The strip shows the model's marks alone.
    if (marks->model != PlaybackModel::brantholm) p.fillRect(l.clips, STRIP_BACKGROUND);
    const auto n = std::min(marks->frames.size(), a->sound.frames.size());
    for (size_t i = 0; i < n; i++) {
        QColor c = mark_colour(marks->frames[i]);
        if (!c.isValid()) continue;
        const double first = a->sound.frames[i].first_sample;
        int x0 = static_cast<int>(m_view->xAtSample(first));
        int x1 = std::max(x0 + 1, static_cast<int>(m_view->xAtSample(first + FRAME_SAMPLES)));
        if (x1 < l.plot.left() || x0 > l.plot.right()) continue;
        p.fillRect(QRect(x0, l.clips.top(), x1 - x0, l.clips.height()), c);
        QColor tint = c;
        tint.setAlpha(60);
        p.fillRect(QRect(x0, l.wave.top(), x1 - x0, l.wave.height()), tint);
    }
}

}  // namespace

void model_marks_attach(QWidget* window, SoundView* view) {
    if (follower || !window || !view) return;
    follower = new MarksFollower(window, view);
}

const FrameMarks* model_marks_of(int frame) {
    const Marks* marks = follower ? follower->shown() : nullptr;
    if (!marks || frame < 0 || static_cast<size_t>(frame) >= marks->frames.size()) return nullptr;
    return &marks->frames[static_cast<size_t>(frame)];
}

QString marks_status_text(int clipping, int wrapping) {
    if (clipping == 0 && wrapping == 0) return QString::fromUtf8("Aucune trame ne sature ni ne siffle");
    QString clips = clipping > 1 ? QString::fromUtf8("%1 trames saturent") : QString::fromUtf8("%1 trame sature");
    QString wraps = wrapping > 1 ? QString::fromUtf8("%1 sifflent") : QString::fromUtf8("%1 siffle");
    return clips.arg(clipping) + QStringLiteral(", ") + wraps.arg(wrapping);
}

QString model_marks_status() {
    const Marks* marks = follower ? follower->shown() : nullptr;
    if (!marks || !chain_is_open()) return {};
    int clipping = 0, wrapping = 0;
    for (const FrameMarks& m : marks->frames) {
        clipping += m.clipped > 0;
        wrapping += m.wrapped > 0;
    }
    return marks_status_text(clipping, wrapping);
}

void model_marks_settle() {
    sound_view_settle();
    if (!follower) return;
    QElapsedTimer limit;
    limit.start();
    follower->follow();
    while (follower && !follower->settled() && limit.elapsed() < 10000) {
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
    tint.setAlpha(90);
    painter->fillRect(rect, tint);
    painter->fillRect(QRect(rect.left(), rect.top(), 4, rect.height()), c);
}
