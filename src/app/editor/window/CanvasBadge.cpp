/*
 * Draws rounded, tinted labels laid over the canvas. CanvasBadge sizes itself to its label through
 * a fixed-size layout with the given insets, paints only the rounded background behind it, and
 * fades its whole opacity through an animation whenever setHovered changes the hover state.
 * SizeBadge shows pixel dimensions in figures of one width; UnsavedBadge is a fixed red tag that
 * stays hidden until showEdited(true).
 */
#include "app/editor/window/CanvasBadge.h"
#include "app/support/SystemFont.h"
#include "app/support/TabularDigits.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <cmath>

namespace vorlix {

CanvasBadge::CanvasBadge(const QFont& font, const QColor& textColor, const QColor& background, QMargins insets,
                         QWidget* parent)
    : QWidget(parent),
      m_label(new QLabel(this)),
      m_background(background),
      m_opacity(new QGraphicsOpacityEffect(this)),
      m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    // Mouse events pass to whatever lies beneath, so the badge never sees the pointer itself and
    // its owner must report hovering through setHovered.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setFont(font);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, textColor);
    m_label->setPalette(palette);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(insets);
    layout->addWidget(m_label);
    // SetFixedSize pins the badge to the label's size hint plus the insets, so it grows or shrinks
    // with each setText.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_opacity->setOpacity(1);
    // The effect applies to the whole widget, so background and label fade together.
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(200);
}

QString CanvasBadge::text() const { return m_label->text(); }

void CanvasBadge::setText(const QString& text) { m_label->setText(text); }

void CanvasBadge::setHovered(bool hovered)
{
    // Repeating the current state returns early and leaves a running fade alone.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    // Stopping and restarting from the current opacity lets a hover reversed mid-fade turn back
    // from where it is, without a jump.
    m_fade->stop();
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(targetOpacity());
    m_fade->start();
}

// Hovered fades to hoveredOpacity; otherwise the badge returns to fully opaque.
double CanvasBadge::targetOpacity() const { return m_hovered ? hoveredOpacity : 1.0; }

void CanvasBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, m_background);
}

SizeBadge::SizeBadge(QWidget* parent)
    : CanvasBadge(withTabularDigits(systemFont(11, QFont::Medium)), Qt::white, QColor(0, 0, 0, 128),
                  QMargins(8, 3, 8, 3), parent)
{
    setAccessibleName(QStringLiteral("Dimensioni dell'immagine esportata, in pixel"));
}

QString SizeBadge::text(QSizeF pixels)
{
    // Each side is rounded to the nearest whole pixel: 1279.6 by 720.4 reads "1280 × 720 px".
    return QString::number(std::llround(pixels.width())) + QStringLiteral(" × ") +
           QString::number(std::llround(pixels.height())) + QStringLiteral(" px");
}

void SizeBadge::showSize(QSizeF pixels) { setText(text(pixels)); }

UnsavedBadge::UnsavedBadge(QWidget* parent)
    : CanvasBadge(systemFont(13, QFont::Bold), Qt::black, QColor::fromRgbF(1, 0.23, 0.19, 0.9), QMargins(10, 4, 10, 4),
                  parent)
{
    setAccessibleName(QStringLiteral("Progetto non salvato"));
    setText(QStringLiteral("NON SALVATO"));
    // Hidden from the start; showEdited is the only call here that shows it.
    setHidden(true);
}

void UnsavedBadge::showEdited(bool edited) { setHidden(!edited); }

} // namespace vorlix
