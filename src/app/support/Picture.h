#pragma once
// Every picture of the interface, once: the tools' and the toolbar's icons, the property
// bar's choices, and the pictures of the menus, the property column, the settings tabs, the
// pins and the shortcut fields. Each has one row in Picture.cpp with its drawing on the
// icons' 24-unit grid (Icon.h), or the drawing of another picture it shares, and, for a
// picture that the desktop's icon themes know too, the freedesktop name of that icon.
//
// Code names a picture by its enumerator, so a picture that is not there does not compile;
// the table's check does not compile until each enumerator has its row, in order, with a
// drawing. Menu pictures are named after the symbols they stand for ("photo.artframe" is
// `photoArtframe`).

#include "app/support/Icon.h"

#include <QIcon>

#include <cstdint>

namespace vorlix {

enum class Picture : std::uint8_t {
    // The tools, the toolbar's buttons and the property bar's choices.
    arrow,
    line,
    rectangle,
    ellipse,
    text,
    callout,
    stamp,
    more,
    cursor,
    copy,
    share,
    export_, // `export` is a C++ keyword
    headFilled,
    headOpen,
    headOutline,
    arrowSingle,
    arrowDouble,
    lineEndsPlain,
    lineEndsDots,
    strokeSolid,
    strokeDashed,
    pencil,
    highlighter,
    number,
    pixelate,
    spotlight,
    lens,
    colorPicker,
    drag,
    cutStrip,
    crop,
    cutOut,
    ocr,
    addImage,
    pin,
    ruler,
    hand,
    layoutVertical,
    layoutHorizontal,
    layoutGrid,
    alignLeft,
    alignCenter,
    alignRight,
    // The menus, the property column, the settings tabs, the pins and the shortcut fields.
    infoCircle,
    gearshape,
    eyeSlash,
    eye,
    power,
    arrowRightCircle,
    arrowCounterclockwise,
    rectangleDashed,
    display,
    textViewfinder,
    viewfinder,
    ellipsisCircle,
    repeat,
    aspectratio,
    macwindow,
    macwindowOnRectangle,
    timer,
    scroll,
    photo,
    photoOnRectangle,
    docOnClipboard,
    doc,
    clock,
    handTap,
    handDraw,
    xmark,
    checkmarkCircle,
    xmarkCircle,
    xmarkCircleFill,
    clearField,
    lockOpenFill,
    sliderHorizontal3,
    keyboard,
    folder,
    squareAndArrowDownOnSquare,
    squareAndArrowDown,
    docOnDoc,
    squareAndArrowUp,
    paperplane,
    printer,
    docBadgeGearshape,
    arrowUturnBackward,
    arrowUturnForward,
    scissors,
    trash,
    checkmarkSquare,
    plusRectangleOnRectangle,
    clockArrowCirclepath,
    cameraViewfinder,
    squareGrid2x2,
    rectangleSplit1x2,
    rectangleSplit2x1,
    arrowLeftAndRight,
    wandAndStars,
    listNumber,
    minusCircle,
    rotateLeft,
    rotateRight,
    flipHorizontally, // "arrow.left.and.right.righttriangle.left.righttriangle.right"
    flipVertically,   // "arrow.up.and.down.righttriangle.up.righttriangle.down"
    photoArtframe,
    listBulletRectanglePortrait,
    plusMagnifyingglass,
    minusMagnifyingglass,
    oneMagnifyingglass, // "1.magnifyingglass"
    arrowUpLeftAndArrowDownRight,
    textformat,
    minusRectangle,
    checkmark, // the tick of a checked menu item that has a picture
};

// The drawing, made from its path data once per process on first use and shared read-only
// from then on (any thread may ask). Pictures drawn alike share one drawing.
const Icon& drawing(Picture picture);

// The picture as menus, buttons and tabs show it: the desktop theme's icon of its name
// when the theme has one, else the drawing as a mask icon of `side` × `side` logical
// pixels, which menus and buttons tint. Never null.
QIcon pictureIcon(Picture picture, int side);

} // namespace vorlix
