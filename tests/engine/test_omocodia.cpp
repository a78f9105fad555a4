/*
 * Checks the mapping between digits and substitution letters, and the list of alternative codes
 * built from one base code. Each variant is chosen by a 7-bit index whose bits swap digits for
 * letters at seven fixed positions, and the last character is recomputed for every variant. It
 * also checks turning a code into the spaced text of a list entry and back.
 */
#include "Omocodia.h"

#include <gtest/gtest.h>

#include <string>

TEST(Omocodia, DigitsAndSubstitutionLettersConvertBothWays)
{
    const std::string cifre = "0123456789";
    const std::string lettere = "LMNPQRSTUV";
    for (std::size_t i = 0; i < cifre.size(); ++i) {
        // The ten letters map one to one onto 0 to 9 in order, so index i gives the pair both
        // ways; for example '3' and 'P'.
        EXPECT_EQ(CifraInLettera(cifre[i]), lettere[i]);
        EXPECT_EQ(LetteraInCifra(lettere[i]), cifre[i]);
    }
    // Anything else is left as it is.
    for (char c : std::string("AKOWZ ./")) {
        EXPECT_EQ(CifraInLettera(c), c);
        EXPECT_EQ(LetteraInCifra(c), c);
    }
    // Each conversion only goes one way: a digit given to the letter-to-digit side, or a letter
    // given to the other side, comes back unchanged.
    EXPECT_EQ(LetteraInCifra('5'), '5');
    EXPECT_EQ(CifraInLettera('L'), 'L');
}

TEST(Omocodia, VariantsFollowTheCountingOrderWithTheCheckCharacterRecomputed)
{
    struct Caso
    {
        int variante;
        const char *codice;
    };
    // Bit 6 is position 7, then 8, 10, 11, 13, 14 and bit 0 position 15.
    const Caso casi[] = {
        {0, "BNCLCU90E42A000R"}, {1, "BNCLCU90E42A00LU"},  {2, "BNCLCU90E42A0L0C"},
        {3, "BNCLCU90E42A0LLF"}, {64, "BNCLCUV0E42A000G"}, {127, "BNCLCUVLEQNALLLJ"},
    };
    const auto varianti = VariantiOmocodia("BNCLCU90E42A000R");
    // Seven positions, each holding a digit or a letter, give 2^7 = 128 variants, and each one is
    // stored at the index that selects it.
    ASSERT_EQ(varianti.size(), 128u);
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.variante);
        EXPECT_EQ(VarianteOmocodia("BNCLCU90E42A000R", caso.variante), caso.codice);
        EXPECT_EQ(varianti[static_cast<std::size_t>(caso.variante)], caso.codice);
    }
    // 85 is 1010101 in binary, so positions 7, 10, 13 and 15 change: 8 becomes U, 1 becomes M, 5
    // becomes R and 2 becomes N, and the last character becomes K.
    EXPECT_EQ(VarianteOmocodia("RSSMRA85T10A562S", 85), "RSSMRAU5TM0AR6NK");
}

TEST(Omocodia, EveryVariantIsDistinctAndChangesOnlyTheDigitPositions)
{
    const auto varianti = VariantiOmocodia("RSSMRA85T10A562S");
    for (std::size_t k = 0; k < varianti.size(); ++k) {
        const std::string &v = varianti[k];
        ASSERT_EQ(v.size(), 16u);
        // Only the seven digit positions and the last character may differ, so the first six
        // letters and the letters at indexes 8 and 11 are fixed; every pair of variants is also
        // compared to prove they are distinct.
        EXPECT_EQ(v.substr(0, 6), "RSSMRA");
        EXPECT_EQ(v[8], 'T');
        EXPECT_EQ(v[11], 'A');
        for (std::size_t j = k + 1; j < varianti.size(); ++j)
            EXPECT_NE(v, varianti[j]);
    }
    EXPECT_EQ(varianti.back(), "RSSMRAURTMLARSNL");
}

TEST(Omocodia, AVariantGivesTheSameListAsItsBaseCode)
{
    // The list is built from the code after its letters at the seven positions are turned back
    // into digits, so any variant leads to the same 128 entries.
    EXPECT_EQ(VariantiOmocodia("BNCLCUVLEQNALLLJ"), VariantiOmocodia("BNCLCU90E42A000R"));
    EXPECT_EQ(VariantiOmocodia("BNCLCU90E42A00LU"), VariantiOmocodia("BNCLCU90E42A000R"));
    // The check character of the code handed in is never read.
    EXPECT_EQ(VarianteOmocodia("BNCLCU90E42A000X", 0), "BNCLCU90E42A000R");
}

TEST(Omocodia, ListItemTextAndBack)
{
    // The entry text splits the 16 characters into groups of 3, 3, 5 and 5, with a blank before,
    // between and after the groups: 16 + 5 = 21 characters.
    EXPECT_EQ(VoceOmocodia("BNCLCU90E42A000R"), " BNC LCU 90E42 A000R ");
    EXPECT_EQ(VoceOmocodia("BNCLCU90E42A00LU"), " BNC LCU 90E42 A00LU ");
    EXPECT_EQ(VoceOmocodia("BNCLCU90E42A00LU").size(), 21u);
    // Going back drops the blanks, whether or not the outer ones are present.
    EXPECT_EQ(CodiceDaVoce(" BNC LCU 90E42 A00LU "), "BNCLCU90E42A00LU");
    EXPECT_EQ(CodiceDaVoce("BNC LCU VLEQN ALLLJ"), "BNCLCUVLEQNALLLJ");
}
