// Tables that break their rules, which must not compile: the check of each names the value
// at fault (tests/core/model/CMakeLists.txt).
#include "core/model/EnumerationTable.h"

#include <array>
#include <optional>

enum class Fruit { apple, pear, plum };

struct FruitRow {
    Fruit fruit;
    bool stoned = false;
};

// The pear has no row.
constexpr std::array rows{FruitRow{Fruit::apple}, FruitRow{Fruit::plum, true}};
static_assert(vorlix::everyEnumeratorHasItsRow<rows, &FruitRow::fruit>(), "one row per fruit, in order");

constexpr std::optional<Fruit> stoneFruit()
{
    for (const FruitRow& row : rows)
        if (row.stoned)
            return row.fruit;
    return std::nullopt;
}
static_assert(vorlix::noRowAtFault<stoneFruit>(), "no fruit has a stone");
