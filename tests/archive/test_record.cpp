/*
 * Tests the fixed-width archive record and the files made of such records. VoceArchivio::DaPersona
 * trims each of the seven fields and lays them at fixed widths in DatiRecordArchivio bytes.
 * RecordDaVoce adds a plain CR LF and, when asked, shifts every data byte by its key; VoceDaRecord
 * undoes both. Archivio reads and saves whole files of these records. The last tests check how the
 * base name of an archive is cut and where the user's archive lives, which depends on the
 * environment.
 */
#include "CartellaProva.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Archivio.h"
#include "Cifrario.h"
#include "RecordArchivio.h"

namespace {

// A person whose every field fits within its width, so none is cut or trimmed when stored.
PersonaArchivio Rossi()
{
    return {"ROSSI", "MARIO", "RSSMRA80A01H501U", "M", "ROMA", "RM", "01/01/1980"};
}

// resize both pads and cuts: Largo("ROMA", 34) gives ROMA and 30 blanks, while a 40-character text
// comes back as its first 34.
std::string Largo(std::string testo, std::size_t larghezza)
{
    testo.resize(larghezza, ' ');
    return testo;
}

// The plain 123 characters: each field at its position, padded with blanks, cut when longer.
struct CasoRecord
{
    const char *nome;
    PersonaArchivio persona;
    // The whole data part of the record; the widths 30+30+16+1+34+2+10 add up to the 123 data
    // bytes.
    std::string atteso;
};

class Record : public ::testing::TestWithParam<CasoRecord>
{
};

// The stored plain record must be exactly the data part followed by CR LF, with nothing shifted.
TEST_P(Record, FieldsSitAtTheirPositionsPaddedAndCut)
{
    const CasoRecord &caso = GetParam();
    const VoceArchivio voce = VoceArchivio::DaPersona(caso.persona);
    // Checks the case table itself, so a miscounted width fails here rather than as a puzzling
    // mismatch of two long strings.
    ASSERT_EQ(caso.atteso.size(), DatiRecordArchivio);
    EXPECT_EQ(voce.Dati(), caso.atteso);
    const std::string memorizzato = RecordDaVoce(voce, false);
    EXPECT_EQ(memorizzato, caso.atteso + "\r\n");
}

// "Rifilato" shows blanks trimmed before padding (" F" becomes "F"). "CampiCorti" shows an empty
// sex stored as one blank and the province "E" padded to "E ". "CampiLunghiTagliati" shows each
// field cut at its width: 35 C become 30, "MF" becomes "M", "RMX" becomes "RM", and "01/01/19800"
// loses its last digit.
INSTANTIATE_TEST_SUITE_P(
    Campi, Record,
    ::testing::Values(CasoRecord{"Pieno", Rossi(),
                                 Largo("ROSSI", 30) + Largo("MARIO", 30) + "RSSMRA80A01H501U" +
                                     "M" + Largo("ROMA", 34) + "RM" + "01/01/1980"},
                      CasoRecord{"Rifilato",
                                 {"  DE ROSSI ", " ANNA MARIA  ", "DRSNMR80A41H501X", " F",
                                  " ROMA ", "RM", "01/01/1980"},
                                 Largo("DE ROSSI", 30) + Largo("ANNA MARIA", 30) +
                                     "DRSNMR80A41H501X" + "F" + Largo("ROMA", 34) + "RM" +
                                     "01/01/1980"},
                      CasoRecord{"CampiCorti",
                                 {"LI", "WU", "LIXWUX80A01Z210K", "", "CINA", "E", "1/1/80"},
                                 Largo("LI", 30) + Largo("WU", 30) + "LIXWUX80A01Z210K" + " " +
                                     Largo("CINA", 34) + "E " + Largo("1/1/80", 10)},
                      CasoRecord{"CampiLunghiTagliati",
                                 {std::string(35, 'C'), std::string(31, 'N'), "CCCNNN80A01H501U",
                                  "MF", std::string(40, 'L'), "RMX", "01/01/19800"},
                                 std::string(30, 'C') + std::string(30, 'N') + "CCCNNN80A01H501U" +
                                     "M" + std::string(34, 'L') + "RM" + "01/01/1980"}),
    [](const auto &info) { return std::string(info.param.nome); });

// The accessors give the fields back without their padding. An empty province reads back empty,
// and the caption joins surname and name with two blanks.
TEST(Record, FieldsReadBackTrimmed)
{
    const VoceArchivio voce = VoceArchivio::DaPersona(
        {"DE ROSSI", "ANNA MARIA", "DRSNMR80A41H501X", "F", "SAN MARCO", "", "01/01/1980"});
    EXPECT_EQ(voce.Cognome(), "DE ROSSI");
    EXPECT_EQ(voce.Nome(), "ANNA MARIA");
    EXPECT_EQ(voce.Didascalia(), "DE ROSSI  ANNA MARIA");
    EXPECT_EQ(voce.Codice(), "DRSNMR80A41H501X");
    EXPECT_EQ(voce.Sesso(), "F");
    EXPECT_EQ(voce.Luogo(), "SAN MARCO");
    EXPECT_EQ(voce.Provincia(), "");
    EXPECT_EQ(voce.Data(), "01/01/1980");
    EXPECT_TRUE(voce.Leggibile());
}

// The shift is done in unsigned char arithmetic, so it wraps modulo 256. Only the 123 data bytes
// are shifted: the two line-end bytes stay plain, and decoding must give back an equal entry.
TEST(Record, EncryptedRecordShiftsEachDataByteByItsKeyAndKeepsAPlainLineEnd)
{
    const VoceArchivio voce = VoceArchivio::DaPersona(Rossi());
    const std::string memorizzato = RecordDaVoce(voce, true);
    ASSERT_EQ(memorizzato.size(), RecordArchivio);
    for (std::size_t i = 0; i < DatiRecordArchivio; ++i) {
        const auto chiaro = static_cast<unsigned char>(voce.Dati()[i]);
        EXPECT_EQ(static_cast<unsigned char>(memorizzato[i]),
                  static_cast<unsigned char>(chiaro + ChiaveCifrario(i)))
            << "position " << i;
    }
    EXPECT_EQ(memorizzato.substr(DatiRecordArchivio), "\r\n");
    EXPECT_EQ(VoceDaRecord(memorizzato, true), voce);
}

TEST(Record, StoredBytesThreeAndElevenComeBackAsTheyWereWritten)
{
    // No line-end mapping in the archive: whatever a record holds survives the round trip.
    std::string dati(DatiRecordArchivio, 'A');
    // The plain bytes are chosen so that the shift lands the stored bytes exactly on 3 and 11. The
    // reader must keep such bytes as data, just as it keeps the CR and LF placed inside the data
    // at positions 9 and 10.
    dati[0] = static_cast<char>(3 - ChiaveCifrario(0));
    dati[5] = static_cast<char>(11 - ChiaveCifrario(5));
    dati[9] = '\r';
    dati[10] = '\n';
    const VoceArchivio voce = VoceArchivio::DaDati(dati);
    const std::string memorizzato = RecordDaVoce(voce, true);
    EXPECT_EQ(memorizzato[0], '\x03');
    EXPECT_EQ(memorizzato[5], '\x0B');
    EXPECT_EQ(VoceDaRecord(memorizzato, true).Dati(), dati);
    // The control bytes make the entry illegible, yet it still round-trips byte for byte.
    EXPECT_FALSE(VoceDaRecord(memorizzato, true).Leggibile());
}

// Legibility refuses a 15-character code, a code in lower case and a control byte in a name. A
// Windows-1252 accented capital is accepted.
TEST(Record, LegibilityRejectsControlCharactersAndMalformedCodes)
{
    PersonaArchivio persona = Rossi();
    persona.codice = "RSSMRA80A01H501";
    EXPECT_FALSE(VoceArchivio::DaPersona(persona).Leggibile());
    persona.codice = "rssmra80a01h501u";
    EXPECT_FALSE(VoceArchivio::DaPersona(persona).Leggibile());
    persona = Rossi();
    persona.cognome = "ROS\x01SI";
    EXPECT_FALSE(VoceArchivio::DaPersona(persona).Leggibile());
    persona.cognome = "NICOL\xD2";
    EXPECT_TRUE(VoceArchivio::DaPersona(persona).Leggibile());
}

// Leggi returns a value that is false on success. The persons come in file order, and a fragment
// of 0 means the file ends exactly on a record boundary.
TEST(Record, HandWrittenPlainArchiveReadsBackAsItsPersons)
{
    Archivio archivio(std::string(VELMORA_TEST_DATA) + "/archive/Archivio.xde", false);
    ASSERT_FALSE(archivio.Leggi());
    ASSERT_EQ(archivio.Voci().size(), 2u);
    const VoceArchivio &primo = archivio.Voci()[0];
    EXPECT_EQ(primo.Didascalia(), "D'ANGELO  NICOL\xD2");
    EXPECT_EQ(primo.Codice(), "DNGNCL85T10F205X");
    EXPECT_EQ(primo.Sesso(), "M");
    EXPECT_EQ(primo.Luogo(), "MILANO");
    EXPECT_EQ(primo.Provincia(), "MI");
    EXPECT_EQ(primo.Data(), "10/12/1985");
    const VoceArchivio &secondo = archivio.Voci()[1];
    EXPECT_EQ(secondo.Didascalia(), "BIANCHI  LUCIA");
    EXPECT_EQ(secondo.Codice(), "BNCLCU90E42A001Z");
    EXPECT_EQ(secondo.Data(), "02/05/1990");
    EXPECT_EQ(archivio.Frammento(), 0u);
}

// The persons of the plain fixture are saved one by one into a fresh encrypted archive. The two
// files must have the same size but different bytes, and each record's 123 data bytes, shifted
// back, must equal the plain ones.
TEST(Record, PlainAndEncryptedArchivesDifferOnlyInTheScrambling)
{
    const std::string chiaro = Contenuto(std::string(VELMORA_TEST_DATA) + "/archive/Archivio.xde");
    CartellaProva cartella;
    Archivio cifrato(cartella.File("CFSTore.xde"), true);
    Archivio sorgente(std::string(VELMORA_TEST_DATA) + "/archive/Archivio.xde", false);
    ASSERT_FALSE(sorgente.Leggi());
    for (const VoceArchivio &v : sorgente.Voci())
        ASSERT_EQ(cifrato.Salva(v).tipo, EsitoSalvataggio::Tipo::Salvato);
    const std::string memorizzato = Contenuto(cartella.File("CFSTore.xde"));
    ASSERT_EQ(memorizzato.size(), chiaro.size());
    EXPECT_NE(memorizzato, chiaro);
    // Walks record by record; each one is RecordArchivio bytes long, data plus CR LF.
    for (std::size_t inizio = 0; inizio < chiaro.size(); inizio += RecordArchivio) {
        std::string dati = memorizzato.substr(inizio, DatiRecordArchivio);
        SpostaIndietroInPosto(dati.data(), dati.size());
        EXPECT_EQ(dati, chiaro.substr(inizio, DatiRecordArchivio));
        EXPECT_EQ(memorizzato.substr(inizio + DatiRecordArchivio, 2), "\r\n");
    }
}

// Only a dot in the last path component counts, and the first such dot: "/x.y/archivio" keeps its
// dotted directory, and "a.b.xde" gives "a".
TEST(Record, BaseNameEndsBeforeTheFileNamesFirstDot)
{
    EXPECT_EQ(BaseNomeArchivio("/x/Data/CFSTore.xde"), "/x/Data/CFSTore");
    EXPECT_EQ(BaseNomeArchivio("/x.y/archivio"), "/x.y/archivio");
    EXPECT_EQ(BaseNomeArchivio("/x/a.b.xde"), "/x/a");
    EXPECT_EQ(BaseNomeArchivio("CFSTore.xde"), "CFSTore");
}

// A relative XDG_DATA_HOME is ignored just like an unset one, and the path falls back to
// HOME/.local/share. The test changes the process environment, so it saves the old values and puts
// them back at the end.
TEST(Record, UserArchiveLivesInTheXdgDataDirectoryOrUnderHome)
{
    const char *xdg = std::getenv("XDG_DATA_HOME");
    const std::string vecchioXdg = xdg ? xdg : "";
    const std::string vecchiaCasa = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/tmp/dati", 1);
    EXPECT_EQ(PercorsoArchivioUtente(), "/tmp/dati/Velmora/CFSTore.xde");
    setenv("XDG_DATA_HOME", "relativo", 1);
    setenv("HOME", "/home/anna", 1);
    EXPECT_EQ(PercorsoArchivioUtente(), "/home/anna/.local/share/Velmora/CFSTore.xde");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PercorsoArchivioUtente(), "/home/anna/.local/share/Velmora/CFSTore.xde");
    setenv("HOME", vecchiaCasa.c_str(), 1);
    if (xdg)
        setenv("XDG_DATA_HOME", vecchioXdg.c_str(), 1);
}

} // namespace
