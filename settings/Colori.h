#pragma once

#include <cstdint>
#include <optional>

#include <QColor>
#include <QString>

#include "Impostazioni.h"

// Colours as the program stores and passes them: a 32-bit value, either a plain colour
// 0x00BBGGRR (red in the low byte) or a system colour 0x80000000 + the index of one of the
// platform's 25 system colours, plus clNone. Their text form is a name ("clBlue",
// "clBtnFace", "clNone") when the value has one, otherwise "$" and eight upper-case
// hexadecimal digits ("$00FEFFFF").

using TColore = std::uint32_t;

inline constexpr TColore clBlack = 0x000000;
inline constexpr TColore clBlue = 0xFF0000;
inline constexpr TColore clWhite = 0xFFFFFF;
inline constexpr TColore clNone = 0x1FFFFFFF;
inline constexpr TColore BaseColoriDiSistema = 0x80000000;

struct NomeColore
{
    const char *nome;
    TColore valore;
};

// The 16 named plain colours, the 25 system colours in index order, and clNone.
extern const NomeColore TabellaNomiColori[42];

// The text form of `colore`: its name, or "$" + eight upper-case hexadecimal digits.
QString TestoDaColore(TColore colore);

// Reads a colour text: a name (letter case ignored), a decimal number (optional sign, 32
// bits), or "$" and up to eight hexadecimal digits. Empty when the text is none of these.
std::optional<TColore> ColoreDaTesto(const QString &testo);

// The colour of a stored colour value: its text, or the value's default colour when the
// text is empty or neither a name nor a number.
TColore ColoreImpostazione(Impostazione quale, const QString &testo);

// To and from Qt. System colours take the application palette (or a fixed classic colour
// when there is no application); clNone is transparent.
QColor QColorDaColore(TColore colore);
TColore ColoreDaQColor(const QColor &colore); // plain 0x00BBGGRR, alpha ignored
