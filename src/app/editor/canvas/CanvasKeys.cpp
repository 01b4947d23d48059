#include "app/editor/canvas/CanvasKeys.h"

#include "core/formats/LinuxKeyMap.h"

#include <QKeyEvent>

namespace vorlix {

namespace {

// Events made without a keyboard (another program's, the offscreen platform's) carry
// no scan code: then Qt's key stands in for the position.
std::optional<std::uint32_t> keyCodeFromQtKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
        return keycode::returnKey;
    case Qt::Key_Enter:
        return keycode::enter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return keycode::tab;
    case Qt::Key_Backspace:
        return keycode::backspace;
    case Qt::Key_Delete:
        return keycode::forwardDelete;
    case Qt::Key_Escape:
        return keycode::escape;
    case Qt::Key_Left:
        return keycode::left;
    case Qt::Key_Right:
        return keycode::right;
    case Qt::Key_Down:
        return keycode::down;
    case Qt::Key_Up:
        return keycode::up;
    default:
        break;
    }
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
