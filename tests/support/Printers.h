#pragma once
// How GoogleTest shows this program's values when a check fails, in place of their bytes.
// Every test file is compiled with this header in front of it (tests/CMakeLists.txt), so
// that all files of a program print a type alike.
//
// - A scoped enumeration prints its enumerator, "Tool::arrow", as the compiler spells the
//   value; a value without a name prints as a cast, "(Tool)21". A new enumeration or
//   enumerator needs nothing here. GoogleTest finds the printer in the enumeration's own
//   namespace: those nested in vorlix that hold enumerations take it in at the end.
// - A Style prints as its JSON text.
// - A QString prints as its text in quotes, a QChar as its character, rather than as a list
//   of 2-byte objects.

#include <array>
#include <cstddef>
#include <ostream>
#include <string_view>
#include <type_traits>
#include <utility>

#if __has_include("core/model/Style.h")
#include "core/model/Style.h"
#endif

#if __has_include(<QString>)
#include <QChar>
#include <QString>

// Qt's types are in the global namespace, where lookup by argument finds their printers.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(QChar character, std::ostream* out)
{
    *out << '\'' << QString(character).toStdString() << "' (U+" << std::hex << unsigned(character.unicode()) << std::dec
         << ')';
}
#endif

namespace vorlix {

namespace test::printing {

// "vorlix::Tool::arrow" for a named value, "(vorlix::Tool)21" for another.
template <auto V>
constexpr std::string_view spelling()
{
    // GCC: "... [with auto V = vorlix::Tool::arrow; ...]"; clang: "... [V = vorlix::Tool::arrow]".
    const std::string_view signature = __PRETTY_FUNCTION__;
    const std::size_t start = signature.find("V = ") + 4;
    return signature.substr(start, signature.find_first_of(";]", start) - start);
}

// The values below this are looked up by name; enumerations here stay far below it.
inline constexpr std::size_t spelledValues = 256;

template <class E, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> spellings(std::index_sequence<I...>)
{
    return {spelling<static_cast<E>(I)>()...};
}

inline std::string_view withoutNamespace(std::string_view text)
{
    constexpr std::string_view ours = "vorlix::";
    if (text.starts_with(ours))
        text.remove_prefix(ours.size());
    return text;
}

template <class E>
void print(E value, std::ostream* out)
{
    static constexpr auto names = spellings<E>(std::make_index_sequence<spelledValues>());
    using Underlying = std::underlying_type_t<E>;
    const auto number = static_cast<Underlying>(value);
    if (std::cmp_greater_equal(number, 0) && std::cmp_less(number, spelledValues)) {
        const std::string_view name = names[static_cast<std::size_t>(number)];
        if (!name.starts_with('(')) {
            *out << withoutNamespace(name);
            return;
        }
    }
    // The type's name from the spelling of an unnamed value: "(vorlix::Tool)255".
    const std::string_view cast = names[spelledValues - 1];
    *out << '(' << withoutNamespace(cast.substr(1, cast.find(')') - 1)) << ')' << +number;
}

} // namespace test::printing

template <class E>
requires(std::is_enum_v<E> && !std::is_convertible_v<E, int>) void PrintTo(
    const E& value, std::ostream* out) // by reference, as GoogleTest's own, which it outranks
{
    test::printing::print(value, out);
}

#if __has_include("core/model/Style.h")
inline void PrintTo(const Style& style, std::ostream* out) { *out << "Style " << encodeJson(style).dump(); }
#endif

// Namespaces inside vorlix that hold enumerations: lookup by argument finds the printer
// only in the enumeration's own namespace.
namespace Exporter {
using vorlix::PrintTo;
}
namespace Filters {
using vorlix::PrintTo;
}
namespace ForwardedArguments {
using vorlix::PrintTo;
}
namespace GuideExporter {
using vorlix::PrintTo;
}
namespace InstanceSocket {
using vorlix::PrintTo;
}
namespace ProjectPackage {
using vorlix::PrintTo;
}
namespace RecognitionEngine {
using vorlix::PrintTo;
}

} // namespace vorlix
