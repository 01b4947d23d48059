/*
 * Shows the favourite capture sizes as tag buttons followed by "+", rebuilt from scratch by reload
 * on every captureSizesDidChange notification. reload makes the buttons without a parent, measures
 * their size hints, and passes them to layoutTags for right-aligned lines. It then parents and
 * places them and keeps the height for sizeHint. Tags and "+" only write the settings, and the
 * redraw follows from the notification.
 */
#include "app/settings/CaptureSizeTags.h"

#include "app/settings/SettingsHost.h"
#include "app/support/CaptureSettings.h"
#include "app/support/Settings.h"
#include "app/support/SmallPushButton.h"

#include <QPointer>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vorlix {

TagLayout layoutTags(const std::vector<QSize>& sizes, int width, int gap)
{
    // Line breaking: indexes of the buttons of each line.
    std::vector<std::vector<std::size_t>> lines(1);
    int lineWidth = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int w = sizes[i].width();
        // A button starts a new line only when the current line already holds one, so a button
        // wider than width sits alone rather than after an empty line. Example with width 300 and
        // gap 1: widths 100, 100, 100 give 100, then 201, then 302, so the third button wraps.
        if (lineWidth + w + (lines.back().empty() ? 0 : gap) > width && !lines.back().empty()) {
            lines.emplace_back();
            lineWidth = 0;
        }
        lineWidth += w + (lines.back().empty() ? 0 : gap);
        lines.back().push_back(i);
    }

    TagLayout layout;
    layout.origins.resize(sizes.size());
    int y = 0;
    for (const std::vector<std::size_t>& line : lines) {
        int height = 0;
        // Starting at minus gap counts gaps only between buttons. For the first line above, −1 +
        // 101 + 101 = 201, so x starts at 99 and the second button ends exactly at 300.
        int contentWidth = line.empty() ? 0 : -gap;
        for (std::size_t i : line) {
            height = std::max(height, sizes[i].height());
            contentWidth += sizes[i].width() + gap;
        }
        int x = width - contentWidth;
        for (std::size_t i : line) {
            layout.origins[i] = QPoint(x, y);
            x += sizes[i].width() + gap;
        }
        y += height + gap;
    }
    // With no sizes, the single empty line still adds one gap to y, which this takes back to a
    // height of 0.
    layout.height = std::max(y - gap, 0);
    return layout;
}

namespace {

QString tagTitle(const CaptureSize& size)
{
    const QString title =
        size.ratioOnly ? size.title() : QString::number(size.width) + u" × "_s + QString::number(size.height);
    return title + u"  ✕"_s;
}

QPushButton* smallButton(const QString& title, const QString& tip)
{
    auto* button = new SmallPushButton(title, tip);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

CaptureSizeTags::CaptureSizeTags(Settings& settings, SettingsHost& host, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_host(host)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    reload();
    settings.notifications().observe(setting::captureSizesDidChange, this, [this] { reload(); });
}

std::vector<QPushButton*> CaptureSizeTags::buttons() const
{
    std::vector<QPushButton*> found;
    for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        found.push_back(button);
    return found;
}

void CaptureSizeTags::reload()
{
    // setParent(nullptr) takes the old buttons out of the child list at once, so buttons() sees
    // only the new ones. Deletion waits because reload can run inside the clicked signal of the
    // very tag being removed.
    for (QPushButton* button : buttons()) {
        button->hide();
        button->deleteLater();
        button->setParent(nullptr);
    }

    const std::vector<CaptureSize> sizes = m_settings.get(setting::captureSizes);
    std::vector<QPushButton*> made;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        QPushButton* tag = smallButton(tagTitle(sizes[i]), u"Togli "_s + sizes[i].title() + u" dalle preferite"_s);
        connect(tag, &QPushButton::clicked, this, [this, i] { remove(int(i)); });
        made.push_back(tag);
    }
    QPushButton* plus = smallButton(u"+"_s, u"Aggiungi una misura"_s);
    // "+" stays visible but disabled once the list holds maximumFavorites sizes.
    plus->setEnabled(sizes.size() < CaptureSize::maximumFavorites);
    connect(plus, &QPushButton::clicked, this, &CaptureSizeTags::add);
    made.push_back(plus);

    std::vector<QSize> fitted;
    for (QPushButton* button : made)
        fitted.push_back(button->sizeHint());
    const TagLayout layout = layoutTags(fitted, lineWidth, gap);
    for (std::size_t i = 0; i < made.size(); ++i) {
        made[i]->setParent(this);
        made[i]->setGeometry(QRect(layout.origins[i], fitted[i]));
        made[i]->show();
    }
    m_contentHeight = layout.height;
    updateGeometry();
}

void CaptureSizeTags::remove(int index)
{
    std::vector<CaptureSize> sizes = m_settings.get(setting::captureSizes);
    // The index was captured when the tags were built; an index outside the current list changes
    // nothing.
    if (index < 0 || index >= int(sizes.size()))
        return;
    sizes.erase(sizes.begin() + index);
    // Its notification rebuilds the tags; the pressed one is deleted later.
    m_settings.set(setting::captureSizes, std::move(sizes));
}

void CaptureSizeTags::add()
{
    const CaptureSize start = m_settings.get(setting::lastCaptureSize)
                                  .value_or(CaptureSize{.width = 1280, .height = 720, .ratioOnly = false});
    // The host answers later, so the callback writes only if this widget still exists.
    QPointer<CaptureSizeTags> self(this);
    m_host.askNewCaptureSize(start, window(), [self](const CaptureSize& size) {
        if (self)
            self->m_settings.addCaptureSize(size);
    });
}

} // namespace vorlix
