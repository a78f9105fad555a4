#pragma once

#include <string_view>

// Italian VAT numbers (partita IVA): eleven decimal digits, the last a check digit.

// True when `testo` is not empty and every character is a decimal digit "0".."9".
bool SoloCifre(std::string_view testo);

// True when `testo` is a formally correct VAT number: at least 11 characters once trimmed,
// the first of them digits, and its last character the check digit of the first ten.
bool PartitaIVAValida(std::string_view testo);

// The five answers of the VAT-number command.
enum class EsitoPartitaIVA {
    Vuota,       // nothing typed
    NonNumerica, // not all digits
    Corta,       // fewer than 11 characters
    Corretta,    // check digit right
    NonCorretta, // check digit wrong
};

// The command's answer to the text confirmed in the input box (untrimmed, as typed).
EsitoPartitaIVA ControllaPartitaIVA(std::string_view testo);

// The message shown for each answer, e.g. "Partita IVA formalmente corretta".
std::string_view TestoEsitoPartitaIVA(EsitoPartitaIVA esito);
