#pragma once
// Enumerations coded by their text (JSON, settings). Each lists its cases with their texts
// once, in declaration order, and has the texts checked right below the table, so that a
// case added without its text fails to compile there, naming the case:
//
//   template <> struct EnumTexts<FillMode> {
//       static constexpr const char* typeName = "FillMode";
//       static constexpr std::array table{std::pair{FillMode::none, std::string_view("none")}, ...};
//   };
//   static_assert(textsFollowEnumeration<FillMode>());
//
// An enumeration whose values have rows of facts keeps each text in its row instead, and
// takes the table from the rows (`textsOfRows`): one row per value, one message per
// missing row; one that is never stored takes its enumerators' names
// (`textsOfEnumerators`).

#include "core/model/EnumerationTable.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vorlix {

template <class E>
struct EnumTexts;

template <class E>
concept TextCodedEnum = std::is_enum_v<E> && requires
{
    EnumTexts<E>::table;
};

// The texts follow the enumeration: one per case, in declaration order. Checked below each
// table and again wherever the texts are read; the compiler's message names the case.
template <TextCodedEnum E>
constexpr bool textsFollowEnumeration()
{
    using Row = typename std::remove_cv_t<decltype(EnumTexts<E>::table)>::value_type;
    return everyEnumeratorHasItsRow<EnumTexts<E>::table, &Row::first>();
}

template <TextCodedEnum E>
constexpr std::string_view enumText(E value)
{
    static_assert(textsFollowEnumeration<E>(), "one text per case, in the enumeration's order");
    for (const auto& [e, text] : EnumTexts<E>::table)
        if (e == value)
            return text;
    return {};
}

template <TextCodedEnum E>
constexpr std::optional<E> enumFromText(std::string_view text)
{
    static_assert(textsFollowEnumeration<E>(), "one text per case, in the enumeration's order");
    for (const auto& [e, t] : EnumTexts<E>::table)
        if (text == t)
            return e;
    return std::nullopt;
}

template <TextCodedEnum E>
constexpr auto allCases()
{
    static_assert(textsFollowEnumeration<E>(), "one text per case, in the enumeration's order");
    std::array<E, EnumTexts<E>::table.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = EnumTexts<E>::table[i].first;
    return out;
}

namespace detail {

template <class Row, class E>
E enumerationOf(E Row::*);

} // namespace detail

// The texts of an enumeration kept in its rows, as an EnumTexts table: for each enumerator,
// in declaration order, the `text` of the row whose `value` it is. A value without a row
// has no text here; the rows' own check (everyEnumeratorHasItsRow) names it.
template <const auto& rows, auto value, auto text>
constexpr auto textsOfRows()
{
    using E = decltype(detail::enumerationOf(value));
    std::array<std::pair<E, std::string_view>, enumeratorCount<E>()> texts{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i].first = E(i);
        for (const auto& row : rows)
            if (row.*value == E(i))
                texts[i].second = row.*text;
    }
    return texts;
}

// The texts of an enumeration that is never stored, as an EnumTexts table: its enumerators'
// names.
template <class E>
constexpr auto textsOfEnumerators()
{
    constexpr std::array names = enumeratorNames<E>();
    std::array<std::pair<E, std::string_view>, names.size()> texts{};
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = {E(i), names[i]};
    return texts;
}

} // namespace vorlix
