#pragma once
// A model header that reaches for widgets and the X server: the core may use neither.
#include <QString>
#include <QWidget>
#include <QtWidgets/QPushButton>
#include <X11/Xlib.h>
