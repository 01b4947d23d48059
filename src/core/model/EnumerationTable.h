#pragma once
// Compile-time checks of a table of facts indexed by an enumeration, held against the
// enumeration itself rather than against another table:
//
//     static_assert(everyEnumeratorHasItsRow<rows, &CommandRow::kind>(), "one row per command");
//
// fails to compile until every enumerator has its row, in the declaration's order, and
// no row names a value past the last enumerator; the compiler's message names the first
// enumerator at fault. The enumeration's size is read from the enumeration: its enumerators
// run from 0 without gaps, and the first value that has no name ends them. Each table's
// check fails on its own, so that a compile that reads two tables a value is missing from
// names it twice, beside each table.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vorlix {

// Whether V is a named value of its enumeration: compilers spell a named value by its
// name in a function's signature and any other as a cast, "(vorlix::Tool)21".
template <auto V>
constexpr bool isNamed()
{
    const std::string_view signature = __PRETTY_FUNCTION__;
    const std::size_t value = signature.rfind("V = ");
    return value != std::string_view::npos && signature[value + 4] != '(';
}

namespace detail {

// Enumerations of this program stay well below this many values.
inline constexpr std::size_t enumeratorLimit = 256;

template <class E, std::size_t... I>
constexpr std::size_t firstUnnamed(std::index_sequence<I...>)
{
    constexpr std::array named{isNamed<E(I)>()...};
    for (std::size_t i = 0; i < named.size(); ++i)
        if (!named[i])
            return i;
    return named.size();
}

} // namespace detail

// The number of enumerators of E, which run from 0 without gaps.
template <class E>
requires std::is_enum_v<E>
constexpr std::size_t enumeratorCount()
{
    constexpr std::size_t count = detail::firstUnnamed<E>(std::make_index_sequence<detail::enumeratorLimit>());
    static_assert(count < detail::enumeratorLimit, "an enumeration of this size needs a larger limit");
    return count;
}

// Every value of E, in declaration order.
template <class E>
constexpr std::array<E, enumeratorCount<E>()> allEnumerators()
{
    std::array<E, enumeratorCount<E>()> all{};
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = E(i);
    return all;
}

// The first enumerator whose row is missing or out of place, where row i is the row of
// E(i), or else the value a row past the last enumerator names.
template <class Row, class E>
constexpr std::optional<E> enumeratorOutOfRow(std::type_identity_t<std::span<const Row>> rows, E Row::*field)
{
    constexpr std::size_t count = enumeratorCount<E>();
    for (std::size_t i = 0; i < count; ++i)
        if (i >= rows.size() || rows[i].*field != E(i))
            return E(i);
    if (rows.size() > count)
        return rows[count].*field;
    return std::nullopt;
}

// Compiles only while `faulty` is false. A table's check instantiates it with the value whose
// row breaks the table's rule, and with the check itself (`rule`: the table, or the function
// that finds the fault), so that the compiler's message names that value and where: "in
// instantiation of function template specialization 'vorlix::rowKeepsTheRule<
// vorlix::Tool::line, true, vorlix::tools::rows>'", beside the check that states the rule.
template <auto value, bool faulty, auto rule>
constexpr bool rowKeepsTheRule()
{
    static_assert(!faulty, "the row of the value named in this instantiation breaks its table's rule");
    return true;
}

// Compiles while `findFault`, a function that returns the value whose row breaks a rule
// (a std::optional of an enumeration), finds none, and fails naming the value it finds.
template <auto findFault>
constexpr bool noRowAtFault()
{
    constexpr auto found = findFault();
    return rowKeepsTheRule<found.value_or(typename decltype(found)::value_type{}), found.has_value(), findFault>();
}

// Compiles while every enumerator has its row of `rows`, in declaration order (row i is
// the row of E(i)), and fails naming the first enumerator whose row is missing or
// out of place.
template <const auto& rows, auto field>
constexpr bool everyEnumeratorHasItsRow()
{
    constexpr auto found = enumeratorOutOfRow(std::span(rows), field);
    return rowKeepsTheRule<found.value_or(typename decltype(found)::value_type{}), found.has_value(), &rows>();
}

// The name of the enumerator V as the code spells it, without its type: "windowCapture";
// empty for a value without a name.
template <auto V>
constexpr std::string_view enumeratorName()
{
    if (!isNamed<V>())
        return {};
    // GCC: "... [with auto V = vorlix::Tool::arrow; ...]"; clang: "... [V = vorlix::Tool::arrow]".
    const std::string_view signature = __PRETTY_FUNCTION__;
    const std::size_t start = signature.rfind("V = ") + 4;
    const std::string_view spelled = signature.substr(start, signature.find_first_of(";]", start) - start);
    return spelled.substr(spelled.rfind("::") + 2);
}

namespace detail {

template <class E, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> enumeratorNames(std::index_sequence<I...>)
{
    return {enumeratorName<E(I)>()...};
}

} // namespace detail

// The names of every enumerator of E, in declaration order: enumeratorNames<E>()[i] is the
// name of E(i).
template <class E>
constexpr std::array<std::string_view, enumeratorCount<E>()> enumeratorNames()
{
    return detail::enumeratorNames<E>(std::make_index_sequence<enumeratorCount<E>()>());
}

} // namespace vorlix
