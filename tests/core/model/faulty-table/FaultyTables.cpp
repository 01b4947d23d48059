// Tables that break their rules, which must not compile: the check of each names the value
// at fault and the table, every table in one compile (tests/core/model/CMakeLists.txt).
#include "core/model/EnumTexts.h"
#include "core/model/EnumerationTable.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

enum class Fruit { apple, pear, plum };

struct FruitRow {
    Fruit fruit;
    bool stoned = false;
};

// The pear has no row, here nor among the prices: it is named at both tables.
constexpr std::array rows{FruitRow{Fruit::apple}, FruitRow{Fruit::plum, true}};
static_assert(vorlix::everyEnumeratorHasItsRow<rows, &FruitRow::fruit>(), "one row per fruit, in order");

struct PriceRow {
    Fruit fruit;
    int cents;
};
constexpr std::array prices{PriceRow{Fruit::apple, 30}, PriceRow{Fruit::plum, 50}};
static_assert(vorlix::everyEnumeratorHasItsRow<prices, &PriceRow::fruit>(), "one price per fruit, in order");

constexpr std::optional<Fruit> stoneFruit()
{
    for (const FruitRow& row : rows)
        if (row.stoned)
            return row.fruit;
    return std::nullopt;
}
static_assert(vorlix::noRowAtFault<stoneFruit>(), "no fruit has a stone");

// The plum has no text: named below its table.
template <>
struct vorlix::EnumTexts<Fruit> {
    static constexpr const char* typeName = "Fruit";
    static constexpr std::array table{std::pair{Fruit::apple, std::string_view("apple")},
                                      std::pair{Fruit::pear, std::string_view("pear")}};
};
static_assert(vorlix::textsFollowEnumeration<Fruit>(), "one text per fruit, in order");
