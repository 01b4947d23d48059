#pragma once
// Compile-time checks of a table of facts indexed by an enumeration, held against the
// enumeration itself rather than against another table:
//
//     static_assert(oneRowPerEnumerator(rows, &CommandRow::kind));
//
// fails to compile until every enumerator has its row, in the declaration's order, and
// no row names a value past the last enumerator. The enumeration's size is read from the
// enumeration: its enumerators run from 0 without gaps, and the first value that has no
// name ends them.

#include <array>
#include <cstddef>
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

// One row per enumerator, in declaration order: row i is the row of E(i).
template <class Row, class E>
constexpr bool oneRowPerEnumerator(std::type_identity_t<std::span<const Row>> rows, E Row::*field)
{
    if (rows.size() != enumeratorCount<E>())
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].*field != E(i))
            return false;
    return true;
}

// One row per enumerator, in any order.
template <class Row, class E>
constexpr bool eachEnumeratorOnce(std::type_identity_t<std::span<const Row>> rows, E Row::*field)
{
    if (rows.size() != enumeratorCount<E>())
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (std::size_t(rows[i].*field) >= rows.size())
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (rows[j].*field == rows[i].*field)
                return false;
    }
    return true;
}

} // namespace vorlix
