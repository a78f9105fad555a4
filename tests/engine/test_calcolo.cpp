/*
 * Unit tests for the pure computing functions behind the tax-code window: the check character, the
 * month letters, the surname and name letters, name normalisation and trimming, date reading and
 * the whole computation through CalcolaCF. CalcolaCF takes a DatiCalcolo as the window fills it.
 * It returns an EsitoCalcolo that carries either the code, its display form and the rewritten
 * date, or one refusal with its message, the field to focus and the flags that tell the window
 * what to clear or show. Each computation test starts from the valid Bianchi example and changes
 * only the fields under test, so a refusal from any other field shows up as a wrong result.
 */
#include "Calcolo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every date-dependent case is run as if in 2026.
constexpr int Anno = 2026;

// Expected text of the refusal for a surname holding a character outside the accepted set. It is
// compared byte for byte, so its blanks, line breaks and escaped single bytes must match the
// engine's text exactly.
constexpr const char *CaratteriCognome =
    "Il Cognome contiene caratteri non validi.\n\nI caratteri ammessi sono:\nA-Z\n"
    "\xC0 \xC1 \xC2 \xC3 \xC4 \xC5 \xC7 \xC8 \xC9 \xCA \xCB \xCC \xCD \xCE \xCF \xD1 \xD2 \xD3 "
    "\xD4 \xD5 \xD6\n\xD9 \xDA \xDB \xDC \xDD  \nspazio    \napostrofo ";
// Same message as for the surname but naming the Nome field; only the opening words differ.
constexpr const char *CaratteriNome =
    "Il Nome contiene caratteri non validi.\n\nI caratteri ammessi sono:\nA-Z\n"
    "\xC0 \xC1 \xC2 \xC3 \xC4 \xC5 \xC7 \xC8 \xC9 \xCA \xCB \xCC \xCD \xCE \xCF \xD1 \xD2 \xD3 "
    "\xD4 \xD5 \xD6\n\xD9 \xDA \xDB \xDC \xDD  \nspazio    \napostrofo ";

// The worked example: BIANCHI LUCIA, born 02/05/1990 in the place A000.
DatiCalcolo Bianchi()
{
    // Every field holds a valid value, so CalcolaCF succeeds on it. A test that spoils one field
    // sees that field's refusal, unless a check earlier in the refusal order fires first.
    DatiCalcolo d;
    d.cognome = "BIANCHI";
    d.nome = "LUCIA";
    d.sesso = "F";
    d.data = "02/05/1990";
    d.luogo = "ACQUAVIVA";
    // Marks the place as picked from the list; set to false, the computation refuses with
    // LuogoNonScelto even though luogo and sigla are filled.
    d.luogoScelto = true;
    d.provincia = "XX";
    d.sigla = "A000";
    // A single blank, which CalcolaCF hands back as the character in EsitoCalcolo::variazione.
    d.variazione = " ";
    // Fixes the century used for two-digit years, so the results do not depend on the clock.
    d.annoCorrente = Anno;
    return d;
}

} // namespace

// Worked sum for BNCLCU90E42A000: the odd positions B C C 9 E 2 0 0 score 0+5+5+21+9+5+1+1 = 47,
// and the even positions N L U 0 4 A 0 score 13+11+20+0+4+0+0 = 48. The total is 95, and 95 mod 26
// = 17 gives R.
TEST(Calcolo, CheckCharacterOfKnownBodies)
{
    struct Caso
    {
        const char *corpo;
        char atteso;
    };
    // Rows holding 16 or more characters check that only the first 15 enter the sum, so a full
    // code gives back its own check character.
    const Caso casi[] = {
        {"BNCLCU90E42A000", 'R'},    {"RSSMRA85T10A562", 'S'},
        {"BNCLCU90E42A000R", 'R'},   // only the first 15 characters are read
        {"BNCLCU90E42A000XYZ", 'R'}, // likewise
        {"AAAAAAAAAAAAAAA", 'I'},    // 8 odd A (1 each) + 7 even A (0 each) = 8
        {"000000000000000", 'I'},    // digits count as their letters: 0 as A
    };
    // Streaming the body names the failing case in the gtest output.
    for (const auto &caso : casi)
        EXPECT_EQ(CarattereDiControllo(caso.corpo), caso.atteso) << caso.corpo;
}

TEST(Calcolo, CheckCharacterIgnoresCharactersOutsideTheTables)
{
    // A blank or a small letter matches no row and adds nothing: "A" in position 1 is 1,
    // so "B" (1 mod 26) comes out whatever follows.
    EXPECT_EQ(CarattereDiControllo("A              "), 'B');
    // Small letters score nothing even in even positions, so only the leading A counts.
    EXPECT_EQ(CarattereDiControllo("Abcdefghijklmno"), 'B');
    // An empty body sums to zero, which maps to A.
    EXPECT_EQ(CarattereDiControllo(""), 'A');
}

// TabellaMesi is indexed from 0 for January, while MeseDaLettera returns 1 to 12 and 0 for no
// month.
TEST(Calcolo, MonthLetters)
{
    const std::string lettere = "ABCDEHLMPRST";
    for (int mese = 1; mese <= 12; ++mese) {
        EXPECT_EQ(TabellaMesi[static_cast<std::size_t>(mese - 1)], lettere[mese - 1]);
        EXPECT_EQ(MeseDaLettera(lettere[static_cast<std::size_t>(mese - 1)]), mese);
    }
    // The string holds every letter missing from the month table, plus a digit and a blank; all of
    // them must map to 0.
    for (const char c : std::string("FGIJKNOQUVWXYZ0 "))
        EXPECT_EQ(MeseDaLettera(c), 0) << c;
}

// ParteCognome takes the consonants in order, then the vowels, then pads with X to three letters.
// ParteNome does the same, except that with four or more consonants it takes the first, third and
// fourth. BIANCHI has B N C H, so the surname gives BNC and the name gives BCH.
TEST(Calcolo, SurnameAndNameLetters)
{
    struct Caso
    {
        const char *testo;
        const char *cognome;
        const char *nome;
    };
    // Only A, E, I, O and U count as vowels; Y, K, W, J and X are consonants like the rest.
    const Caso casi[] = {
        {"BIANCHI", "BNC", "BCH"}, // 4 consonants: the name skips the second
        {"LUCIA", "LCU", "LCU"},
        {"DANGELO", "DNG", "DGL"}, // D N G L: the name takes D, G, L
        {"GIANFRANCO", "GNF", "GFR"},
        {"MARCO", "MRC", "MRC"}, // exactly three consonants keep all three
        {"DELUCA", "DLC", "DLC"},
        {"FO", "FOX", "FOX"},                     // 1 consonant, 1 vowel
        {"EVA", "VEA", "VEA"},                    // 1 consonant, 2 vowels
        {"IA", "IAX", "IAX"},                     // vowels only
        {"AIE", "AIE", "AIE"},                    // three vowels
        {"SH", "SHX", "SHX"},                     // two consonants, no vowel
        {"ROSA", "RSO", "RSO"},                   // two consonants and a vowel
        {"YURI", "YRU", "YRU"},                   // Y is a consonant
        {"KWJX", "KWJ", "KJX"},                   // K, W, J and X are consonants too
        {"AEIOUAEIOUAEIOUAEIOUB", "BAE", "BAE"},  // many vowels: only the first three count
        {"BCDFGHLMNPQRSTVZBCDFGA", "BCD", "BDF"}, // more than 15 consonants
    };
    // Both functions run on the same text, so each row shows where the name rule parts from the
    // surname rule.
    for (const auto &caso : casi) {
        EXPECT_EQ(ParteCognome(caso.testo), caso.cognome) << caso.testo;
        EXPECT_EQ(ParteNome(caso.testo), caso.nome) << caso.testo;
    }
}

// NormalizzaNominativo drops blanks and apostrophes and folds the listed accented capitals to
// plain letters. It returns no value when any other character is present or when fewer than two
// letters remain.
TEST(Calcolo, NormalisationRemovesBlanksAndApostrophesAndFoldsAccents)
{
    struct Caso
    {
        const char *testo;
        const char *atteso; // nullptr: refused
    };
    // "D'" and "''" pass a plain length check but leave one letter and no letters. That is why
    // CalcolaCF refuses them with the Caratteri refusal rather than the Corto one.
    const Caso casi[] = {
        {"D'ANGELO", "DANGELO"},
        {"DE LUCA", "DELUCA"},
        {"M\xDCLLER", "MULLER"},
        {"NICOL\xD2", "NICOLO"},
        {"\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD1\xD2\xD3\xD4\xD5\xD6\xD9"
         "\xDA\xDB\xDC\xDD",
         "AAAAAACEEEEIIIINOOOOOUUUUY"},
        {"A B", "AB"},
        {"\xC6GIR", nullptr},   // AE ligature is not folded
        {"J\xD8RGEN", nullptr}, // nor is O with stroke
        {"STRA\xDF"
         "E",
         nullptr}, // nor sharp s
        {"JEAN-LUC", nullptr},
        {"ST. JOHN", nullptr},
        {"ROSS1", nullptr},
        {"Rossi", nullptr},   // small letters are refused (the field forces capitals)
        {"\xE0NNA", nullptr}, // a small accented letter is not in the table
        {"D'", nullptr},      // one letter left
        {"''", nullptr},      // no letter left
        {"A '", nullptr},
    };
    for (const auto &caso : casi) {
        const auto risultato = NormalizzaNominativo(caso.testo);
        if (caso.atteso == nullptr) {
            EXPECT_FALSE(risultato.has_value()) << caso.testo;
        } else {
            // ASSERT stops the case before an empty optional would be dereferenced.
            ASSERT_TRUE(risultato.has_value()) << caso.testo;
            EXPECT_EQ(*risultato, caso.atteso) << caso.testo;
        }
    }
}

// RifilaNominativo trims blanks at both ends, keeps at most 255 characters, then trims again.
TEST(Calcolo, NameFieldIsTrimmedAndCutTo255)
{
    EXPECT_EQ(RifilaNominativo("  ROSSI  "), "ROSSI");
    // 254 letters, a blank, then more letters: the cut leaves a trailing blank, trimmed again.
    const std::string lungo = std::string(254, 'B') + " CCCC";
    // 254 B plus " CCCC" makes 259 characters. The cut at 255 ends on the blank, which the second
    // trim removes, leaving 254 characters.
    EXPECT_EQ(RifilaNominativo(lungo), std::string(254, 'B'));
    // Three leading blanks plus 300 A give 255 characters, not 252. Trimming comes before the cut,
    // so leading blanks do not use up the limit.
    EXPECT_EQ(RifilaNominativo("   " + std::string(300, 'A')).size(), 255u);
}

// LeggiData and DataValida must agree on every case. The day must exist in its month, with 29
// February only in leap years, and the year may not exceed 9999. A year value below 100 is placed
// in the century of the current year, however many digits it was typed with.
TEST(Calcolo, DateParsing)
{
    struct Caso
    {
        const char *testo;
        bool valida;
        int giorno, mese, anno;
    };
    // "01/01/85" read in 2026 gives 2085. The year is not turned into the latest past year; it is
    // only put in the current century.
    const Caso casi[] = {
        {"29/02/2000", true, 29, 2, 2000}, // divisible by 400
        {"29/02/1900", false, 0, 0, 0},    // divisible by 100 only
        {"29/02/2024", true, 29, 2, 2024},
        {"29/02/2023", false, 0, 0, 0},
        {"31/04/1990", false, 0, 0, 0},
        {"30/04/1990", true, 30, 4, 1990},
        {"31/12/9999", true, 31, 12, 9999},
        {"01/01/85", true, 1, 1, 2085},    // two-digit year in the current century
        {"01/01/85   ", true, 1, 1, 2085}, // as the masked field holds it, plus a blank
        {"29/02/00", true, 29, 2, 2000},
        {" 2 / 5 /1990 ", true, 2, 5, 1990}, // blanks before numbers and around separators
        {"02/05/1990 ", true, 2, 5, 1990},
        {"01/01/0085", true, 1, 1, 2085}, // the value decides, not the digit count
        {"01/01/100", true, 1, 1, 100},
        {"01/01/10000", false, 0, 0, 0},
        {"  /  /    ", false, 0, 0, 0}, // nothing typed
        {"", false, 0, 0, 0},
        {"00/01/1990", false, 0, 0, 0},
        {"32/01/1990", false, 0, 0, 0},
        {"01/00/1990", false, 0, 0, 0},
        {"01/13/1990", false, 0, 0, 0},
        {"01/01/1990x", false, 0, 0, 0},
        {"01-01-1990", false, 0, 0, 0},
        {"01/01", false, 0, 0, 0},
        {"1 2/01/1990", false, 0, 0, 0}, // a blank inside a number
        {"01/01/19 90", false, 0, 0, 0},
        {"99999999999/01/1990", false, 0, 0, 0},
    };
    for (const auto &caso : casi) {
        const auto data = LeggiData(caso.testo, Anno);
        EXPECT_EQ(data.has_value(), caso.valida) << '"' << caso.testo << '"';
        EXPECT_EQ(DataValida(caso.testo, Anno), caso.valida) << '"' << caso.testo << '"';
        // Fields are compared only when both the case and the parser call the date valid, so a
        // wrong verdict yields one failure, not four.
        if (data && caso.valida) {
            EXPECT_EQ(data->giorno, caso.giorno) << caso.testo;
            EXPECT_EQ(data->mese, caso.mese) << caso.testo;
            EXPECT_EQ(data->anno, caso.anno) << caso.testo;
        }
    }
}

// The century comes from the year argument: 2099 puts 00 in 2000, a leap year, while 2100 puts it
// in 2100, which is not one.
TEST(Calcolo, TwoDigitYearFollowsTheGivenCentury)
{
    // 2100 is not a leap year, so 29/02/00 read in the 22nd century is no date.
    EXPECT_TRUE(DataValida("29/02/00", 2099));
    EXPECT_FALSE(DataValida("29/02/00", 2100));
    // With 1999 as the current year, 85 reads as 1985.
    EXPECT_EQ(LeggiData("01/01/85", 1999)->anno, 1985);
}

// The code reads BNC LCU 90 E 42 A000 R: E is May, and 42 is day 2 plus 40 for a woman.
TEST(Calcolo, WorkedExample)
{
    const EsitoCalcolo esito = CalcolaCF(Bianchi());
    ASSERT_TRUE(esito.Riuscito()) << esito.messaggio;
    EXPECT_EQ(esito.codice, "BNCLCU90E42A000R");
    // The display form groups the 16 characters as 3, 3, 5 and 5, with blanks between the groups.
    EXPECT_EQ(esito.visualizzato, "BNC LCU 90E42 A000R");
    // esito.data is the birth date rewritten in the dd/mm/yyyy form.
    EXPECT_EQ(esito.data, "02/05/1990");
    // A successful computation reports 132, the same value as most refusals.
    EXPECT_EQ(esito.altezzaRapporto, 132);
    EXPECT_EQ(esito.variazione, ' ');
}

// Each row runs one input variant through CalcolaCF. Codes given with 15 characters get their
// check character from CarattereDiControllo, so those rows test everything but the sum itself.
TEST(Calcolo, ComputedCodes)
{
    struct Caso
    {
        const char *traccia;
        const char *cognome, *nome, *sesso, *data, *sigla;
        const char *codice;
        const char *dataRiscritta;
    };
    // For women the day gains 40, so the 1st becomes 41 and the 31st becomes 71. The year 85 stays
    // 85 in the code, while the rewritten date shows 2085.
    const Caso casi[] = {
        {"surname with blanks around it", "  BIANCHI ", " LUCIA", "F", "02/05/1990", "A000",
         "BNCLCU90E42A000R", "02/05/1990"},
        {"apostrophe and blank in the surname", "D'ANGELO", "GIANFRANCO", "M", "09/03/1975", "H501",
         "DNGGFR75C09H501", "09/03/1975"},
        {"woman born on the 1st", "FO", "EVA", "F", "01/12/2001", "Z404", "FOXVEA01T41Z404",
         "01/12/2001"},
        {"woman born on the 31st", "DE LUCA", "IA", "F", "31/01/1950", "F205", "DLCIAX50A71F205",
         "31/01/1950"},
        {"two-digit year", "ROSSI", "MARIO", "M", "01/01/85  ", "A562", "RSSMRA85A01A562",
         "01/01/2085"},
        {"any sex but F is male", "ROSSI", "MARIO", "X", "10/12/1985", "A562", "RSSMRA85T10A562S",
         "10/12/1985"},
        {"accented letters fold", "M\xDCLLER", "NICOL\xD2", "M", "05/06/1980", "Z112",
         "MLLNCL80H05Z112", "05/06/1980"},
        {"place code taken trimmed", "ROSSI", "MARIO", "M", "10/12/1985", " A562 ",
         "RSSMRA85T10A562S", "10/12/1985"},
    };
    for (const auto &caso : casi) {
        DatiCalcolo d = Bianchi();
        d.cognome = caso.cognome;
        d.nome = caso.nome;
        d.sesso = caso.sesso;
        d.data = caso.data;
        d.sigla = caso.sigla;
        const EsitoCalcolo esito = CalcolaCF(d);
        ASSERT_TRUE(esito.Riuscito()) << caso.traccia << ": " << esito.messaggio;
        std::string atteso = caso.codice;
        // Rows that already give 16 characters state their check character outright.
        if (atteso.size() == 15)
            atteso += CarattereDiControllo(atteso);
        EXPECT_EQ(esito.codice, atteso) << caso.traccia;
        // Comparing with FormaVisualizzata of the expected code ties the display to the same
        // grouping checked in DisplayForm.
        EXPECT_EQ(esito.visualizzato, FormaVisualizzata(atteso)) << caso.traccia;
        EXPECT_EQ(esito.data, caso.dataRiscritta) << caso.traccia;
    }
}

// Each row spoils one or two fields of the valid example; where two are spoiled, the refusal shows
// which check comes first. The order seen is surname length, surname characters, name length, name
// characters, sex, place chosen, place code, then province.
TEST(Calcolo, RefusalsInTheirOrderWithTheirMessages)
{
    struct Caso
    {
        const char *traccia;
        void (*prepara)(DatiCalcolo &);
        RifiutoCalcolo rifiuto;
        std::string messaggio;
        CampoCalcolo fuoco;
        int altezza;
    };
    // Length is measured after trimming, so " B " and "    " are too short, while "D'" passes the
    // length check and fails on its characters. The height is 0 for a short surname, 200 for the
    // two character messages and 132 otherwise.
    const Caso casi[] = {
        {"surname of one character", [](DatiCalcolo &d) { d.cognome = " B "; },
         RifiutoCalcolo::CognomeCorto,
         "Il Cognome non \xE8 valido.\nDeve contenere almeno 2 caratteri.", CampoCalcolo::Cognome,
         0},
        {"surname of blanks only, name bad too",
         [](DatiCalcolo &d) {
             d.cognome = "    ";
             d.nome = "";
         },
         RifiutoCalcolo::CognomeCorto,
         "Il Cognome non \xE8 valido.\nDeve contenere almeno 2 caratteri.", CampoCalcolo::Cognome,
         0},
        {"hyphenated surname", [](DatiCalcolo &d) { d.cognome = "RIVA-ROSSI"; },
         RifiutoCalcolo::CognomeCaratteri, CaratteriCognome, CampoCalcolo::Cognome, 200},
        {"surname of one letter and an apostrophe", [](DatiCalcolo &d) { d.cognome = "D'"; },
         RifiutoCalcolo::CognomeCaratteri, CaratteriCognome, CampoCalcolo::Cognome, 200},
        {"name of one character", [](DatiCalcolo &d) { d.nome = "L"; }, RifiutoCalcolo::NomeCorto,
         "Il Nome non \xE8 valido.\nDeve contenere almeno 2 caratteri.", CampoCalcolo::Nome, 132},
        {"name with a digit", [](DatiCalcolo &d) { d.nome = "LUCIA2"; },
         RifiutoCalcolo::NomeCaratteri, CaratteriNome, CampoCalcolo::Nome, 200},
        {"name of apostrophes only", [](DatiCalcolo &d) { d.nome = "''"; },
         RifiutoCalcolo::NomeCaratteri, CaratteriNome, CampoCalcolo::Nome, 200},
        {"sex empty",
         [](DatiCalcolo &d) {
             // With both sex and place spoiled, sex is the one reported.
             d.sesso = " ";
             d.luogoScelto = false;
         },
         RifiutoCalcolo::SessoMancante, "Indicare il sesso", CampoCalcolo::Sesso, 132},
        {"place not chosen", [](DatiCalcolo &d) { d.luogoScelto = false; },
         RifiutoCalcolo::LuogoNonScelto, "Selezionare il Luogo di Nascita.",
         CampoCalcolo::LuogoDiNascita, 132},
        {"place code empty",
         [](DatiCalcolo &d) {
             // With both place code and province blank, the place code is the one reported.
             d.sigla = "    ";
             d.provincia = "";
         },
         RifiutoCalcolo::SiglaMancante, "Luogo di nascita inesistente",
         CampoCalcolo::LuogoDiNascita, 132},
        {"province empty", [](DatiCalcolo &d) { d.provincia = "  "; },
         RifiutoCalcolo::ProvinciaMancante, "Provincia inesistente", CampoCalcolo::LuogoDiNascita,
         132},
        {"date of blanks only", [](DatiCalcolo &d) { d.data = "  /  /    "; },
         RifiutoCalcolo::DataNonValida, "Data non valida", CampoCalcolo::DataNascita, 132},
        {"29 February 1900", [](DatiCalcolo &d) { d.data = "29/02/1900"; },
         RifiutoCalcolo::DataNonValida, "Data non valida", CampoCalcolo::DataNascita, 132},
        {"31 April", [](DatiCalcolo &d) { d.data = "31/04/1990"; }, RifiutoCalcolo::DataNonValida,
         "Data non valida", CampoCalcolo::DataNascita, 132},
        {"date half typed", [](DatiCalcolo &d) { d.data = "02/05/    "; },
         RifiutoCalcolo::DataNonValida, "Data non valida", CampoCalcolo::DataNascita, 132},
    };
    for (const auto &caso : casi) {
        DatiCalcolo d = Bianchi();
        caso.prepara(d);
        const EsitoCalcolo esito = CalcolaCF(d);
        EXPECT_EQ(esito.rifiuto, caso.rifiuto) << caso.traccia;
        EXPECT_EQ(esito.messaggio, caso.messaggio) << caso.traccia;
        // MessaggioCalcolo must give the same text from the refusal value alone.
        EXPECT_EQ(MessaggioCalcolo(caso.rifiuto), caso.messaggio) << caso.traccia;
        EXPECT_EQ(esito.fuoco, caso.fuoco) << caso.traccia;
        EXPECT_EQ(esito.altezzaRapporto, caso.altezza) << caso.traccia;
        // A refused computation leaves both the code and the display form empty.
        EXPECT_TRUE(esito.codice.empty()) << caso.traccia;
        EXPECT_TRUE(esito.visualizzato.empty()) << caso.traccia;
    }
}

// Each block resets d from the example, so only the one spoiled field decides which flags are set.
TEST(Calcolo, WhatTheWindowDoesBeforeARefusal)
{
    DatiCalcolo d = Bianchi();
    // A missing sex asks the window to clear the sex field, but not to show the place list.
    d.sesso = "";
    EsitoCalcolo esito = CalcolaCF(d);
    EXPECT_TRUE(esito.svuotaSesso);
    EXPECT_FALSE(esito.mostraLista);

    d = Bianchi();
    // An unchosen place asks the window to clear the province, rewrite the place with its blanks
    // trimmed, and show both the place and the list.
    d.luogo = "  ACQUA ";
    d.luogoScelto = false;
    esito = CalcolaCF(d);
    EXPECT_TRUE(esito.svuotaProvincia);
    EXPECT_TRUE(esito.riscriviLuogo);
    EXPECT_EQ(esito.luogo, "ACQUA");
    EXPECT_TRUE(esito.mostraLuogo);
    EXPECT_TRUE(esito.mostraLista);
    EXPECT_FALSE(esito.svuotaSesso);

    d = Bianchi();
    // A missing place code shows the place, but neither shows the list nor clears the province.
    d.sigla = "";
    esito = CalcolaCF(d);
    EXPECT_TRUE(esito.mostraLuogo);
    EXPECT_FALSE(esito.mostraLista);
    EXPECT_FALSE(esito.svuotaProvincia);

    d = Bianchi();
    // A surname refusal sets none of the flags.
    d.cognome = "A";
    esito = CalcolaCF(d);
    EXPECT_FALSE(esito.svuotaSesso || esito.svuotaProvincia || esito.riscriviLuogo ||
                 esito.mostraLuogo || esito.mostraLista);
}

TEST(Calcolo, LengthCountsBlanksButLettersDecide)
{
    // "A B" passes the length check (the blank counts) and gives the letters AB.
    DatiCalcolo d = Bianchi();
    // The blank makes "A B" three characters long, enough for the length check. Normalisation then
    // leaves AB: one consonant B and one vowel A, padded with X.
    d.cognome = "A B";
    const EsitoCalcolo esito = CalcolaCF(d);
    ASSERT_TRUE(esito.Riuscito()) << esito.messaggio;
    EXPECT_EQ(esito.codice.substr(0, 3), "BAX");
}

// A one-letter flag comes back as that character; an empty flag comes back as a blank.
TEST(Calcolo, ChangeFlagOfThePlaceIsHandedBack)
{
    DatiCalcolo d = Bianchi();
    d.variazione = "P";
    EXPECT_EQ(CalcolaCF(d).variazione, 'P');
    d.variazione = "";
    EXPECT_EQ(CalcolaCF(d).variazione, ' ');
}

// CodiceDaVisualizzato turns the display form back into the 16-character code; a shorter label
// comes back as it is.
TEST(Calcolo, DisplayForm)
{
    EXPECT_EQ(FormaVisualizzata("BNCLCU90E42A000R"), "BNC LCU 90E42 A000R");
    EXPECT_EQ(FormaVisualizzata("BNCLCU90E42A000R").size(), 19u);
    EXPECT_EQ(CodiceDaVisualizzato("BNC LCU 90E42 A000R"), "BNCLCU90E42A000R");
    EXPECT_EQ(CodiceDaVisualizzato("BNC"), "BNC"); // a short label gives what it holds
}

TEST(Calcolo, DateNormalForm)
{
    EXPECT_EQ(DataNormale({2, 5, 1990}), "02/05/1990");
    // The year is padded to four digits even when it is below 100.
    EXPECT_EQ(DataNormale({31, 12, 85}), "31/12/0085");
}
