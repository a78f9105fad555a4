/*
 * Checks Italian VAT numbers. SoloCifre and PartitaIVAValida test the text. ControllaPartitaIVA
 * runs the tests in a fixed order to pick one of five answers, and TestoEsitoPartitaIVA turns that
 * answer into its message.
 */
#include "PartitaIVA.h"

#include <cstddef>

#include "Testo.h"

namespace {

bool Cifra(char c)
{
    return c >= '0' && c <= '9';
}

// The digits in even places count twice, less 9 when the double exceeds 9.
int Doppio(int cifra)
{
    // For 7 this gives 2*7 = 14, less 9 = 5, the sum of the digits of 14.
    return cifra <= 4 ? 2 * cifra : 2 * cifra - 9;
}

} // namespace

bool SoloCifre(std::string_view testo)
{
    if (testo.empty())
        return false;
    for (char c : testo) {
        if (!Cifra(c))
            return false;
    }
    return true;
}

bool PartitaIVAValida(std::string_view testo)
{
    const std::size_t n = RifilaControlli(testo).size();
    if (n < 11)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!Cifra(testo[i]))
            return false;
    }
    int somma = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        const int cifra = testo[i] - '0';
        // Indexes 0, 2, … 8 count as they are; indexes 1, 3, … 9 go through Doppio.
        somma += i % 2 == 0 ? cifra : Doppio(cifra);
    }
    // The check digit brings the sum to a multiple of ten: a sum of 37 gives 3, and a sum of 40
    // gives (10-0)%10 = 0.
    const int controllo = (10 - somma % 10) % 10;
    return testo.back() == static_cast<char>('0' + controllo);
}

EsitoPartitaIVA ControllaPartitaIVA(std::string_view testo)
{
    // The order of the tests decides the answer for a text failing several of them: emptiness
    // first, then digits, then length.
    if (testo.empty())
        return EsitoPartitaIVA::Vuota;
    if (!SoloCifre(RifilaControlli(testo)))
        return EsitoPartitaIVA::NonNumerica;
    if (testo.size() < 11)
        return EsitoPartitaIVA::Corta;
    return PartitaIVAValida(testo) ? EsitoPartitaIVA::Corretta : EsitoPartitaIVA::NonCorretta;
}

std::string_view TestoEsitoPartitaIVA(EsitoPartitaIVA esito)
{
    switch (esito) {
    case EsitoPartitaIVA::Vuota:
        return "Nessuna Partita I.V.A. immessa!";
    case EsitoPartitaIVA::NonNumerica:
        return "La Partita I.V.A. deve essere numerica!";
    case EsitoPartitaIVA::Corta:
        return "La Partita I.V.A. deve essere di 11 caratteri!";
    case EsitoPartitaIVA::Corretta:
        return "Partita IVA formalmente corretta";
    case EsitoPartitaIVA::NonCorretta:
        break;
    }
    return "Partita IVA non corretta";
}
