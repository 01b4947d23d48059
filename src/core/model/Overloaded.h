#pragma once
// Visiting a variant with one lambda per alternative:
//
//     std::visit(Overloaded{[](const Png&) { ... }, [](const Jpeg&) { ... }}, format);
//
// Alternatives that share one answer are named in one lambda, never caught by a bare
// `auto`:
//
//     [](const OneOf<Tiff, Heif> auto&) { ... }
//
// so an alternative added later matches no lambda, and every visit fails to compile until
// it says what the new one does.

#include <concepts>

namespace vorlix {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

template <class T, class... Ts>
concept OneOf = (std::same_as<T, Ts> || ...);

} // namespace vorlix
