#pragma once
// The ring of palette colours that a right click on the canvas opens under the pointer:
// the colour under the pointer grows, a click on a colour chooses it, and anything else
// (a click beside the dots, a right click, Escape, a click outside the ring) closes the
// ring without a choice. One ring is shown at a time: a new one replaces the old, whose
// caller never hears of it again. The shell keeps one menu for the whole application and
// hands it to every editor window.
//
// The ring itself is RadialColorView.

#include "app/editor/inspectors/RadialColorView.h"
#include "core/model/Color.h"

#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

namespace vorlix {

class Settings;

class RadialColorMenu final {
public:
    // Reads the palette from `settings` each time a ring opens.
    explicit RadialColorMenu(Settings& settings);
    ~RadialColorMenu();
    RadialColorMenu(const RadialColorMenu&) = delete;
    RadialColorMenu& operator=(const RadialColorMenu&) = delete;

    // Shows the ring centred on a global position with `current` marked; `onChoose` gets
    // the colour clicked, before the ring closes.
    void show(QPoint globalPosition, std::optional<RGBAColor> current, std::function<void(RGBAColor)> onChoose);
    // The ring shown now, if any.
    RadialColorView* ring() const { return m_ring; }

private:
    // Closes `ring` when it is still the one shown.
    void dismiss(RadialColorView* ring);

    Settings& m_settings;
    QPointer<RadialColorView> m_ring;
};

} // namespace vorlix
