#pragma once

// Small text helpers shared by every library: the data and the fields are blank-padded
// Windows-1252 text.

#include <cstddef>
#include <string_view>

// Text without the blanks at its ends.
constexpr std::string_view Rifila(std::string_view testo)
{
    while (!testo.empty() && testo.front() == ' ')
        testo.remove_prefix(1);
    while (!testo.empty() && testo.back() == ' ')
        testo.remove_suffix(1);
    return testo;
}

// Text without the blanks and control characters at its ends (a typed or pasted entry).
constexpr std::string_view RifilaControlli(std::string_view testo)
{
    while (!testo.empty() && static_cast<unsigned char>(testo.front()) <= ' ')
        testo.remove_prefix(1);
    while (!testo.empty() && static_cast<unsigned char>(testo.back()) <= ' ')
        testo.remove_suffix(1);
    return testo;
}

// The part of `testo` from index `da`, at most `quanti` characters; empty from its end on.
constexpr std::string_view Sottotesto(std::string_view testo, std::size_t da, std::size_t quanti)
{
    return da < testo.size() ? testo.substr(da, quanti) : std::string_view{};
}
