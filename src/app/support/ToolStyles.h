#pragma once
// Every annotation kind's current style, as the "toolStyles" setting keeps it
// (StyleSettings.h) and each canvas holds it.

#include "core/model/AnnotationKind.h"
#include "core/model/Style.h"

#include <map>

namespace vorlix {

using ToolStyles = std::map<AnnotationKind, Style>;

} // namespace vorlix
