#include "app/editor/canvas/CanvasKeys.h"

#include "core/formats/LinuxKeyMap.h"

#include <QKeyEvent>

#include <utility>

namespace vorlix {

namespace {

// Events made without a keyboard (another program's, the offscreen platform's) carry
// no scan code: then Qt's key stands in for the position.
constexpr std::pair<int, std::uint32_t> positionsOfQtKeys[] = {
    {Qt::Key_Return, keycode::returnKey},
    {Qt::Key_Enter, keycode::enter},
    {Qt::Key_Tab, keycode::tab},
    {Qt::Key_Backtab, keycode::tab},
    {Qt::Key_Backspace, keycode::backspace},
    {Qt::Key_Delete, keycode::forwardDelete},
    {Qt::Key_Escape, keycode::escape},
    {Qt::Key_Left, keycode::left},
    {Qt::Key_Right, keycode::right},
    {Qt::Key_Down, keycode::down},
    {Qt::Key_Up, keycode::up},
};

std::optional<std::uint32_t> keyCodeFromQtKey(int key)
{
    for (const auto& [qtKey, position] : positionsOfQtKeys)
        if (qtKey == key)
            return position;
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return digitKeys[std::size_t(key - Qt::Key_1)];
    return std::nullopt;
}

} // namespace

std::optional<std::uint32_t> keyPosition(const QKeyEvent& event)
{
    if (event.nativeScanCode() != 0)
        if (const std::optional<std::uint32_t> code = keyCodeFromX11(int(event.nativeScanCode())))
            return code;
    return keyCodeFromQtKey(event.key());
}

} // namespace vorlix
