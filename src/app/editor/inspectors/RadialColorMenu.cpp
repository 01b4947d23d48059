/*
 * Keeps at most one colour ring open. show() closes any earlier ring, builds a new one from the
 * stored palette, centres it on the point and wires its choose and cancel callbacks to dismiss().
 * dismiss() acts only on the ring shown now, so a late callback from an older ring cannot close a
 * newer one.
 */
#include "app/editor/inspectors/RadialColorMenu.h"

#include "app/editor/inspectors/PaletteEditor.h"
#include "app/support/Settings.h"

#include <utility>

namespace vorlix {

RadialColorMenu::RadialColorMenu(Settings& settings) : m_settings(settings) {}

RadialColorMenu::~RadialColorMenu() { dismiss(m_ring); }

void RadialColorMenu::show(QPoint globalPosition, std::optional<RGBAColor> current,
                           std::function<void(RGBAColor)> onChoose)
{
    dismiss(m_ring);

    const Palette palette = storedPalette(m_settings);
    auto* ring = new RadialColorView(palette.colors, current);
    const QPointer<RadialColorView> guard(ring);
    ring->onChoose = [this, guard, onChoose = std::move(onChoose)](RGBAColor color) {
        onChoose(color);
        dismiss(guard);
    };
    ring->onCancel = [this, guard] { dismiss(guard); };
    // The ring's top-left corner is half its size up and left of the point, which centres it.
    const int half = int(RadialRing::size / 2);
    ring->move(globalPosition - QPoint(half, half));
    m_ring = ring;
    ring->show();
    ring->activateWindow();
}

void RadialColorMenu::dismiss(RadialColorView* ring)
{
    // m_ring is cleared before close, because closing calls onCancel again through hideEvent.
    if (!ring || ring != m_ring)
        return;
    m_ring = nullptr;
    // Its hide event finds it no longer shown and does nothing more.
    ring->close();
}

} // namespace vorlix
