#pragma once
// What a desktop session lets the program do with its screens and keys beyond one picture
// of the whole desktop, as its screen source answers: each capability it lacks comes with
// the reason, in Italian, for the tooltip of a disabled item or an alert.
//
// A capability is an enumerator and its row below (checked against the enumeration). Each
// screen source gives its reasons in a switch over the enumeration, so the compiler names
// every source a new capability must be answered by; the capabilities test (one case per
// enumerator, also a switch) names what the menus, the settings and the capture service do
// without it. The commands that need one say so in their rows (AppCommand.h).

#include "core/model/EnumerationTable.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace vorlix {

enum class ScreenCapability {
    windowCapture, // list and pick windows, take one window's pixels, know the active window
    scrolling,     // take one area again and again while the page under it is scrolled
    liveGrabs,     // take any part of a screen at any moment, at once and without asking
    globalHotkeys, // hear key combinations pressed while another program has the focus
};

struct ScreenCapabilityRow {
    ScreenCapability capability;
    std::string_view name; // as the enumerator is spelled (checked below), for test output
};

inline constexpr std::array screenCapabilityRows{
    ScreenCapabilityRow{.capability = ScreenCapability::windowCapture, .name = "windowCapture"},
    ScreenCapabilityRow{.capability = ScreenCapability::scrolling, .name = "scrolling"},
    ScreenCapabilityRow{.capability = ScreenCapability::liveGrabs, .name = "liveGrabs"},
    ScreenCapabilityRow{.capability = ScreenCapability::globalHotkeys, .name = "globalHotkeys"},
};
static_assert(everyEnumeratorHasItsRow<screenCapabilityRows, &ScreenCapabilityRow::capability>(),
              "one row per ScreenCapability, in the enumeration's order");

// The first capability whose row names it otherwise than its enumerator is spelled.
constexpr std::optional<ScreenCapability> capabilityNamedOtherwise()
{
    constexpr std::array names = enumeratorNames<ScreenCapability>();
    for (const ScreenCapabilityRow& row : screenCapabilityRows)
        if (row.name != names[std::size_t(row.capability)])
            return row.capability;
    return std::nullopt;
}
static_assert(noRowAtFault<capabilityNamedOtherwise>(), "a capability's row names it as its enumerator is spelled");

inline std::string_view nameOf(ScreenCapability capability)
{
    return screenCapabilityRows[std::size_t(capability)].name;
}

// Which capabilities a session has; a value, fixed for the source that gives it.
class ScreenCapabilities {
public:
    // Every capability.
    ScreenCapabilities() = default;

    // The same without `capability`, for `reason` (Italian, one or two sentences, not empty).
    ScreenCapabilities without(ScreenCapability capability, QString reason) const
    {
        ScreenCapabilities fewer = *this;
        fewer.m_missing[std::size_t(capability)] = std::move(reason);
        return fewer;
    }

    bool has(ScreenCapability capability) const { return m_missing[std::size_t(capability)].isEmpty(); }
    // Why `capability` is missing; empty when it is there.
    const QString& whyNot(ScreenCapability capability) const { return m_missing[std::size_t(capability)]; }

    bool operator==(const ScreenCapabilities&) const = default;

private:
    std::array<QString, enumeratorCount<ScreenCapability>()> m_missing;
};

// The capabilities of a session for which `whyNot(capability)` gives the reason a capability
// is missing, or nothing where it is there.
template <class WhyNot>
ScreenCapabilities capabilitiesFrom(WhyNot whyNot)
{
    ScreenCapabilities capabilities;
    for (const ScreenCapabilityRow& row : screenCapabilityRows)
        if (QString reason = whyNot(row.capability); !reason.isEmpty())
            capabilities = capabilities.without(row.capability, std::move(reason));
    return capabilities;
}

} // namespace vorlix
