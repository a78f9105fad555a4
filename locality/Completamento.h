#pragma once

#include "TabellaLocalita.h"

#include <string>
#include <string_view>

// Completion of the place field against the municipality table, letter by letter. The
// window hands in the field's text after a change and the state it showed before; the
// result is the state to show: field text, province text, the list's current (and top
// visible) row and the place-chosen flag.

struct StatoLuogo
{
    std::string testo;     // place field
    std::string provincia; // province field
    int riga = 0;          // current and top visible row of the locality list
    bool luogoScelto = false;
    bool cursoreAllaFine = false; // a character was refused: caret at the end, nothing selected
};

// One change of the place field's text to `testo`, settled: a refused character takes the
// text back to its first length - 1 characters and the completion runs again on that.
StatoLuogo Completa(const TabellaComuni &tabella, std::string_view testo, const StatoLuogo &prima);

// Types `testo` one character at a time into an empty place field (the `cerca` command).
StatoLuogo DigitaLuogo(const TabellaComuni &tabella, std::string_view testo);
