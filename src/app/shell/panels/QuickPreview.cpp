/*
 * Shows a floating preview of a fresh capture, with Modifica, Salva… and Chiudi buttons, and hides
 * it after a delay. show replaces any earlier panel, places the new one in the screen's work area,
 * and starts the hide timer. The pointer entering the panel stops the timer and leaving restarts
 * it. Closing never deletes a panel at once: it moves the panel to m_retired, and
 * deleteRetiredPanels later frees every retired panel except one whose thumbnail is still being
 * dragged. The shot is released to the host only after no panel shows or drags it. m_shown numbers
 * each showing, so save callbacks from an earlier showing do nothing.
 */
#include "app/shell/panels/QuickPreview.h"

#include "app/capture/PassingWindows.h"
#include "app/shell/panels/PreviewThumbnail.h"
#include "app/shell/panels/QuickPreviewLayout.h"
#include "app/support/DarkPanel.h"
#include "app/support/ExportSettings.h"
#include "app/support/Files.h"
#include "app/support/FramePlacement.h"
#include "app/support/Settings.h"
#include "app/support/SystemFont.h"
#include "platform/WorkArea.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

constexpr double panelCornerRadius = 12;
constexpr int controlFontPixels = 11;

QRect toQt(const Rect& r)
{
    // Each field is rounded to the nearest integer, so an origin of 10.5 becomes 11.
    return QRect(int(std::lround(r.origin.x)), int(std::lround(r.origin.y)), int(std::lround(r.size.width)),
                 int(std::lround(r.size.height)));
}

QSize toQt(const Size& s) { return QSize(int(std::lround(s.width)), int(std::lround(s.height))); }

} // namespace

QuickPreview::QuickPreview(Settings& settings, PreviewHost& host, QObject* parent)
    : QObject(parent), m_settings(settings), m_host(host), m_date(QDateTime::currentDateTime())
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setTimerType(Qt::CoarseTimer);
    // The single-shot timer closes the panel when it runs out; Enter stops it.
    connect(&m_hideTimer, &QTimer::timeout, this, &QuickPreview::close);
}

QuickPreview::~QuickPreview() = default;

QWidget* QuickPreview::panel() const { return m_panel.get(); }

PreviewThumbnail* QuickPreview::thumbnail() const { return m_panel ? m_thumbnail.data() : nullptr; }

QString QuickPreview::fileName() const
{
    std::optional<QString> appName;
    if (m_shot && m_shot->sourceApp)
        appName = m_shot->sourceApp->name;
    // Uses the capture's date and, when the shot records one, the source app's name.
    return m_settings.get(setting::imageFilenameTemplate).render(m_date, appName);
}

void QuickPreview::show(const CapturedShot& shot, const QDateTime& date)
{
    // Retires any panel already showing; the shot is replaced before the deferred deletion can
    // run.
    close();
    m_shot = shot;
    m_date = date;

    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().front();
    // With no screen at all, nothing shows, but the shot is still stored.
    if (!screen)
        return;

    const QuickPreviewLayout layout =
        QuickPreviewLayout::forShot(shot.image.width(), shot.image.height(), shot.pixelsPerPoint);
    m_panel = makePanel();
    // Gives this showing a new number; callbacks compare against it.
    ++m_shown;

    // Clear of the docks, also on a desktop whose window manager gives no work area (i3).
    const QRect available = workArea(*screen);
    const Point origin = layout.origin(Rect(available.x(), available.y(), available.width(), available.height()));
    const QPoint place(int(std::lround(origin.x)), int(std::lround(origin.y)));
    m_panel->move(place);
    keepFramePlaced(*m_panel, place);
    m_panel->show();
    m_panel->raise();
    scheduleHide();
}

std::unique_ptr<QWidget> QuickPreview::makePanel()
{
    // Precondition: m_shot is set, as show does before calling here.
    const CapturedShot& shot = *m_shot;
    const QuickPreviewLayout layout =
        QuickPreviewLayout::forShot(shot.image.width(), shot.image.height(), shot.pixelsPerPoint);
    auto panel = std::make_unique<DarkPanel>(toQt(layout.panel), panelCornerRadius);
    panel->setWindowTitle(u"Anteprima rapida"_s);
    // A capture that starts while the preview shows closes it rather than take it in.
    PassingWindows::markPassing(*panel);

    QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QRect frame = toQt(layout.pictureFrame());
    QPixmap picture =
        QPixmap::fromImage(PreviewThumbnail::scaledPicture(shot.image, (QSizeF(frame.size()) * ratio).toSize()));
    picture.setDevicePixelRatio(ratio);
    auto* thumbnail = new PreviewThumbnail(picture, toQt(layout.thumbnail), QRectF(frame));
    // The callbacks can outlive the preview, so each one checks the guarded pointer first.
    QPointer<QuickPreview> self = this;
    thumbnail->onClick = [self] {
        if (self)
            self->edit();
    };
    thumbnail->dragData = [self]() -> std::optional<PreviewThumbnail::DragData> {
        if (!self || !self->m_shot)
            return std::nullopt;
        // A drag carries the shot's PNG bytes and the file name the template gives.
        return PreviewThumbnail::DragData{self->m_shot->pngData, self->fileName()};
    };
    thumbnail->onDragEnd = [self] {
        if (self)
            QTimer::singleShot(0, self, &QuickPreview::deleteRetiredPanels);
    };
    m_thumbnail = thumbnail;

    auto* note = new QLabel(u"Copiato negli appunti"_s);
    note->setFont(withPixelSize(note->font(), controlFontPixels));
    QPalette secondary = note->palette();
    secondary.setColor(QPalette::WindowText, panel->palette().color(QPalette::PlaceholderText));
    note->setPalette(secondary);

    QPushButton* edit = DarkPanel::button(u"Modifica"_s);
    QPushButton* save = DarkPanel::button(u"Salva…"_s);
    QPushButton* close = DarkPanel::button(u"Chiudi"_s);
    connect(edit, &QPushButton::clicked, this, &QuickPreview::edit);
    connect(save, &QPushButton::clicked, this, &QuickPreview::save);
    connect(close, &QPushButton::clicked, this, &QuickPreview::close);

    // The note and the three buttons together are wider than the panel: the note takes a
    // line of its own above the buttons, within the same height.
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(edit);
    row->addWidget(save);
    row->addWidget(close);

    const int margin = int(QuickPreviewLayout::margin);
    auto* column = new QVBoxLayout(panel.get());
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(8);
    column->addWidget(thumbnail, 0, Qt::AlignHCenter);
    auto* below = new QVBoxLayout;
    below->setSpacing(2);
    below->addWidget(note);
    below->addLayout(row);
    column->addLayout(below);

    // Lets eventFilter see the panel's close, enter and leave events.
    panel->installEventFilter(this);
    return panel;
}

void QuickPreview::close()
{
    // Stopped even without a panel, so a pending timeout cannot fire after close.
    m_hideTimer.stop();
    if (!m_panel)
        return;
    // Hidden now, deleted later: close can run from the panel's own button or Close event, and
    // deleting the panel here would destroy the widget still handling it.
    m_panel->hide();
    retirePanel();
}

void QuickPreview::retirePanel()
{
    // A retired panel's later events must not close or reschedule the current one.
    m_panel->removeEventFilter(this);
    m_retired.push_back(std::move(m_panel));
    QTimer::singleShot(0, this, &QuickPreview::deleteRetiredPanels);
}

void QuickPreview::deleteRetiredPanels()
{
    // Keeps only panels whose thumbnail is still dragging; a panel without a thumbnail is deleted.
    std::erase_if(m_retired, [](const std::unique_ptr<QWidget>& panel) {
        const auto* thumbnail = panel->findChild<PreviewThumbnail*>();
        return !thumbnail || !thumbnail->isDragging();
    });
    // Once nothing shows or drags the shot, its pixels, a whole screen's, go.
    if (m_panel || !m_retired.empty() || !m_shot)
        return;
    // This happens only once no panel, current or retired, remains.
    m_shot.reset();
    m_host.shotReleased();
}

void QuickPreview::scheduleHide() { m_hideTimer.start(m_hideDelay); }

bool QuickPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Events of retired panels are ignored.
    if (watched == m_panel.get()) {
        if (event->type() == QEvent::Close)
            close();
        else if (event->type() == QEvent::Enter)
            m_hideTimer.stop();
        else if (event->type() == QEvent::Leave && m_saving != m_shown)
            scheduleHide();
    }
    return QObject::eventFilter(watched, event);
}

void QuickPreview::edit()
{
    if (!m_shot)
        return;
    // Copied before close, because close schedules deleteRetiredPanels, which may reset m_shot and
    // release the shot.
    const CapturedShot shot = *m_shot;
    const QDateTime date = m_date;
    close();
    m_host.editShot(shot, date);
}

void QuickPreview::save()
{
    if (!m_shot)
        return;
    // The preview stays while the dialog is open, and closes when it is answered.
    m_hideTimer.stop();
    // Marks this showing as saving, which eventFilter checks on Leave.
    m_saving = m_shown;
    m_host.showAsRegularApp();
    QPointer<QuickPreview> self = this;
    const std::uint64_t shown = m_shown;
    // The callback acts only if the preview still exists and no newer showing has replaced this
    // one. It then clears the saving mark and closes.
    Files::savePNG(m_shot->pngData, fileName(), nullptr, [self, shown] {
        if (!self || self->m_shown != shown)
            return;
        self->m_saving = 0;
        self->close();
    });
}

} // namespace vorlix
