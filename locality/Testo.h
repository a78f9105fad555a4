#pragma once

// Small text helpers shared by every library: the data and the fields are blank-padded
// Windows-1252 text.

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Upper case of the plain ASCII letters of the `n` bytes at `testo` into `verso` (what a code
// field forces); the bits of all bytes or-ed together, so that a byte above 0x7F shows, and
// in `segnalato` whether `segnala` held for any byte. With `Fisso` the length is known when
// compiling: the common sixteen-character code then takes a single vector step.
template <std::size_t Fisso, class Segnala>
unsigned char MaiuscoloAscii(const char *testo, char *verso, std::size_t n, Segnala segnala,
                             bool &segnalato)
{
    if constexpr (Fisso != 0)
        n = Fisso;
    unsigned char alto = 0;
    unsigned char segnali = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(testo[i]);
        alto |= c;
        segnali |= static_cast<unsigned char>(segnala(c));
        verso[i] = static_cast<char>(static_cast<unsigned char>(c - 'a') < 26 ? c - 32 : c);
    }
    segnalato = segnali != 0;
    return alto;
}

// Whether the line at `testo` is sixteen characters long, as nearly every line of a list of
// codes: no line feed among its first sixteen bytes, one right after them. The seventeen
// bytes must be there to read.
inline bool RigaDiSedici(const char *testo)
{
    using Vettore = char __attribute__((vector_size(16)));
    Vettore v;
    std::memcpy(&v, testo, sizeof v);
    const Vettore uguali = v == '\n';
    std::uint64_t parti[2];
    std::memcpy(parti, &uguali, sizeof parti);
    return (parti[0] | parti[1]) == 0 && testo[16] == '\n';
}
