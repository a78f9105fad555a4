#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Differentiated codes: when two people would receive the same fiscal code, some of its
// digits are replaced by letters and the check character is computed again.

// Substitution letter of each digit 0..9.
inline constexpr std::array<char, 10> TabellaOmocodia = {'L', 'M', 'N', 'P', 'Q',
                                                         'R', 'S', 'T', 'U', 'V'};

// The positions (from 1) that may hold a substitution letter: year, day, place number.
inline constexpr std::array<int, 7> PosizioniOmocodia = {7, 8, 10, 11, 13, 14, 15};

// The base code and its 127 variants.
inline constexpr int NumeroVarianti = 128;

// A digit becomes its substitution letter; any other character is left unchanged.
char CifraInLettera(char c);
// A substitution letter becomes its digit; any other character is left unchanged.
char LetteraInCifra(char c);

// Variant `variante` (0..127) of `codice` (its first 15 characters are read; a shorter
// text counts as padded with blanks): bit 6 stands for position 7, then 8, 10, 11, 13, 14,
// and bit 0 for position 15; a set bit puts the position's letter, a clear bit its digit.
// The 16th character is the check character recomputed for the new body. A code that
// already is a variant gives the same variants as its base code.
std::string VarianteOmocodia(std::string_view codice, int variante);

// All 128 variants of `codice` in counting order; variant 0 is the base code.
std::vector<std::string> VariantiOmocodia(std::string_view codice);

// The list item text of a 16-character code: blank, 1-3, blank, 4-6, blank, 7-11, blank,
// 12-16, blank (21 characters).
std::string VoceOmocodia(std::string_view codice);

// The 16-character code of a list item text: the item trimmed is the display form, the
// code its characters 1-3, 5-7, 9-13 and 15-19.
std::string CodiceDaVoce(std::string_view voce);
