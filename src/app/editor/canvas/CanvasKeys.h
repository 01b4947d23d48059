#pragma once
// The keys the canvas acts on, by their stored key numbers (key positions), so that the
// digit row chooses presets whatever the layout prints on it.

#include <array>
#include <cstdint>
#include <optional>

class QKeyEvent;

namespace vorlix {

namespace keycode {
inline constexpr std::uint32_t returnKey = 36;
inline constexpr std::uint32_t enter = 76;
inline constexpr std::uint32_t tab = 48;
inline constexpr std::uint32_t backspace = 51;
inline constexpr std::uint32_t forwardDelete = 117;
inline constexpr std::uint32_t escape = 53;
inline constexpr std::uint32_t left = 123;
inline constexpr std::uint32_t right = 124;
inline constexpr std::uint32_t down = 125;
inline constexpr std::uint32_t up = 126;
} // namespace keycode

// The digit row 1 ... 9, in that order.
inline constexpr std::array<std::uint32_t, 9> digitKeys{18, 19, 20, 21, 23, 22, 26, 28, 25};

// The key's position; none for a key the canvas does not act on by position.
std::optional<std::uint32_t> keyPosition(const QKeyEvent& event);

} // namespace vorlix
