#pragma once
// The bar's tools in bar order from the `from`th on: what folds into "Altri" once the bar
// shows only the first `from`.

#include "app/editor/window/ToolbarLayout.h"

#include <cstddef>
#include <vector>

namespace vorlix::test {

inline std::vector<Tool> toolbarToolsFrom(std::size_t from)
{
    const auto tools = toolbarTools();
    return {tools.begin() + std::ptrdiff_t(from), tools.end()};
}

} // namespace vorlix::test
