/*
 * Checks the text conversions between UTF-8 and Windows-1252 and the helpers built on them.
 * Win1252DaUtf8 reports through its flag whether anything was lost, and Utf8DaWin1252 converts
 * back. MaiuscoloWin1252 upper-cases Windows-1252 text, and Utf8Pulito replaces bad bytes in
 * UTF-8. Each test walks a table of named cases under SCOPED_TRACE, so a failure names its case.
 */
#include "Codifica.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A case that must cross both ways unchanged: UTF-8 to Windows-1252 with nothing lost, then back
// to the same UTF-8.
struct CasoConversione
{
    const char *nome;
    std::string utf8;
    std::string win1252;
};

// Also reused for Utf8Pulito, where the third field holds the expected cleaned UTF-8 rather than
// Windows-1252 text.
struct CasoMalformato
{
    const char *nome;
    std::string utf8;
    std::string win1252; // what the engine gets
};

struct CasoMaiuscolo
{
    const char *nome;
    std::string testo;
    std::string maiuscolo;
};

} // namespace

TEST(Codifica, TextCrossesBetweenUtf8AndWindows1252BothWays)
{
    // The control_characters strings pass length 7 explicitly, so the embedded NUL and the "d"
    // after it stay in the std::string instead of ending the literal.
    const CasoConversione casi[] = {
        {"ascii", "ROMA (RM) - H501", "ROMA (RM) - H501"},
        {"accented_capital", "AGLI\xC3\x88", "AGLI\xC8"},
        {"accented_small", "nicol\xC3\xB2", "nicol\xF2"},
        {"degree_sign", "16\xC2\xB0", "16\xB0"},
        {"euro_from_the_0x80_zone", "\xE2\x82\xAC", "\x80"},
        {"y_diaeresis_capital", "\xC5\xB8", "\x9F"},
        {"control_characters", std::string("a\tb\nc\0d", 7), std::string("a\tb\nc\0d", 7)},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // perso starts false, so the check after the call proves the conversion did not set it for
        // any of these cases.
        bool perso = false;
        EXPECT_EQ(Win1252DaUtf8(caso.utf8, &perso), caso.win1252);
        EXPECT_FALSE(perso);
        EXPECT_EQ(Utf8DaWin1252(caso.win1252), caso.utf8);
    }
}

TEST(Codifica, MalformedOrForeignUtf8BecomesAQuestionMark)
{
    // Every byte that does not start a well-formed sequence of a Windows-1252 character
    // becomes one "?"; in particular no overlong form ever turns into a letter or a digit.
    const CasoMalformato casi[] = {
        {"lone_continuation_byte", "A\x80Z", "A?Z"},
        {"truncated_sequence", "A\xC3", "A?"},
        {"lead_without_continuation", "\xC3Z", "?Z"},
        {"invalid_byte", "\xFF\xFE", "??"},
        {"character_outside_1252", "\xC5\x82", "?"},
        {"overlong_letter_two_bytes", "\xC1\x81", "??"},
        {"overlong_nul_two_bytes", "\xC0\x80", "??"},
        {"overlong_letter_three_bytes", "\xE0\x81\x81", "???"},
        {"overlong_e_grave_three_bytes", "\xE0\x83\xA8", "???"},
        {"overlong_letter_four_bytes", "\xF0\x80\x81\x81", "????"},
        {"lead_beyond_four_bytes", "\xF8\x80\x81\x81", "????"},
        {"surrogate_half", "\xED\xA0\x80", "???"},
        {"beyond_the_last_code_point", "\xF4\x90\x80\x80", "????"},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        bool perso = false;
        EXPECT_EQ(Win1252DaUtf8(caso.utf8, &perso), caso.win1252);
        EXPECT_TRUE(perso);
    }
}

TEST(Codifica, UpperCaseAsTheEntryFieldsForceIt)
{
    // The pairs show upper-casing is not one fixed offset. Most small accented letters lose 0x20,
    // but 0xFF becomes 0x9F, and the division and sharp-s bytes have no capital and stay.
    const CasoMaiuscolo casi[] = {
        {"ascii", "roma-h501", "ROMA-H501"},
        {"accented", "agli\xE8 nicol\xF2 \xE0\xE9\xEC\xF9\xFD",
         "AGLI\xC8 NICOL\xD2 \xC0\xC9\xCC\xD9\xDD"},
        {"division_sign_stays", "\xF7", "\xF7"},
        {"sharp_s_stays", "\xDF", "\xDF"},
        {"s_caron_oe_z_caron", "\x9A\x9C\x9E", "\x8A\x8C\x8E"},
        {"y_diaeresis", "\xFF", "\x9F"},
        {"capitals_stay", "\xC0\xD2", "\xC0\xD2"},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(MaiuscoloWin1252(caso.testo), caso.maiuscolo);
    }
}

TEST(Codifica, OutsideUtf8KeepsEveryWellFormedCharacter)
{
    // Utf8Pulito keeps well-formed sequences even outside Windows-1252 and turns each malformed
    // byte into "?". The invalid_bytes literal is split so that "b" is not read as another hex
    // digit of the \xFF escape.
    const CasoMalformato casi[] = {
        {"ascii", "/tmp/dati", "/tmp/dati"},
        {"outside_1252", "/tmp/\xE6\x95\xB0\xE6\x8D\xAE/\xC5\x82",
         "/tmp/\xE6\x95\xB0\xE6\x8D\xAE/\xC5\x82"},
        {"four_bytes", "\xF0\x9F\x99\x82", "\xF0\x9F\x99\x82"},
        {"invalid_bytes",
         "a\xFF"
         "b\xC3",
         "a?b?"},
        {"overlong", "\xC1\x81", "??"},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(Utf8Pulito(caso.utf8), caso.win1252);
    }
}
