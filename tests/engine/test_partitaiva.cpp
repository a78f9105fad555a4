/*
 * Checks three rules for an 11-digit number. The first accepts a text made only of decimal digits.
 * The second computes the check digit from the first ten digits. The third is the command that
 * sorts a typed text into one of five outcomes, and each outcome has a fixed message.
 */
#include "PartitaIVA.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A text and whether the function under test should accept it.
struct CasoCifre
{
    const char *testo;
    bool atteso;
};

// One command case: a label for the trace, the typed text, the expected outcome and the message
// that outcome must map to.
struct CasoEsito
{
    const char *nome;
    std::string testo;
    EsitoPartitaIVA esito;
    const char *messaggio;
};

} // namespace

TEST(PartitaIVA, SoloCifreWantsANonEmptyRunOfDecimalDigits)
{
    // Nothing is trimmed, so a blank at either end makes the text fail.
    const CasoCifre casi[] = {
        {"0", true},     {"0123456789", true}, {"", false},     {" 1", false}, {"1 ", false},
        {"12a4", false}, {"12-4", false},      {"\xB2", false}, // superscript two is no digit
    };
    for (const auto &caso : casi)
        EXPECT_EQ(SoloCifre(caso.testo), caso.atteso) << '"' << caso.testo << '"';
}

TEST(PartitaIVA, CheckDigitOfTheFirstTenDigits)
{
    // The check digit is (10 - sum mod 10) mod 10. Digits in odd places are added as they are.
    // Digits in even places are doubled, and 9 is taken off any double above 9. In the first case
    // the doubled digits 2, 4, 6, 8 and 0 give 4 + 8 + 3 + 7 + 0 = 22.
    const CasoCifre casi[] = {
        {"12345678903", true}, // 25 + 22 = 47, check digit 3
        {"12345678901", false},
        {"00000000000", true}, // sum 0 gives 10, written 0
        {"00000000010", false},
        {"01234567897", true}, // 0+2+4+6+8 + 2+6+1+5+9 (doubles above 9 lose 9) = 43
        {"99999999990", true}, // 45 + 45 = 90, check digit 0
        {"99999999991", false},
        {"1234567890", false},  // ten digits
        {" 1234567890", false}, // eleven characters, ten once trimmed
        {"1234567890A", false},
        {"12345 78903", false},
    };
    for (const auto &caso : casi)
        EXPECT_EQ(PartitaIVAValida(caso.testo), caso.atteso) << '"' << caso.testo << '"';
}

TEST(PartitaIVA, CommandAnswersEachOfItsFiveOutcomesWithItsText)
{
    // The expectations fix the order of the checks. An empty text is reported before anything
    // else. Blanks alone count as not numeric rather than empty. A text that is all digits once
    // trimmed but still 11 characters long passes the length check and fails only the check digit.
    const CasoEsito casi[] = {
        {"nothing typed", "", EsitoPartitaIVA::Vuota, "Nessuna Partita I.V.A. immessa!"},
        {"three blanks", "   ", EsitoPartitaIVA::NonNumerica,
         "La Partita I.V.A. deve essere numerica!"},
        {"letter inside", "1234X678903", EsitoPartitaIVA::NonNumerica,
         "La Partita I.V.A. deve essere numerica!"},
        {"blank inside", "12345 78903", EsitoPartitaIVA::NonNumerica,
         "La Partita I.V.A. deve essere numerica!"},
        {"ten digits", "1234567890", EsitoPartitaIVA::Corta,
         "La Partita I.V.A. deve essere di 11 caratteri!"},
        {"blank and ten digits", " 1234567890", EsitoPartitaIVA::NonCorretta,
         "Partita IVA non corretta"},
        {"ten digits and a blank", "1234567890 ", EsitoPartitaIVA::NonCorretta,
         "Partita IVA non corretta"},
        {"right check digit", "12345678903", EsitoPartitaIVA::Corretta,
         "Partita IVA formalmente corretta"},
        {"all zeros", "00000000000", EsitoPartitaIVA::Corretta, "Partita IVA formalmente corretta"},
        {"wrong check digit", "12345678901", EsitoPartitaIVA::NonCorretta,
         "Partita IVA non corretta"},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Every outcome must map to its own message, so the message is checked against the
        // returned outcome, not against the input.
        const EsitoPartitaIVA esito = ControllaPartitaIVA(caso.testo);
        EXPECT_EQ(esito, caso.esito);
        EXPECT_EQ(TestoEsitoPartitaIVA(esito), caso.messaggio);
    }
}
