// `velmora-cli archivio`, run as a separate process on real archive files.

#include "Esecuzione.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RecordArchivio.h"

namespace {

// Fixture data: the municipalities of tests/data/cli; each test gets its own archive folder.
class ArchivioCli : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dati = std::make_unique<Cartella>();
        PreparaDati(s_dati->Percorso());
    }
    static void TearDownTestSuite() { s_dati.reset(); }

    std::string File() const { return m_cartella.File("CFSTore.xde"); }

    Risultato Archivio(std::vector<std::string> argomenti) const
    {
        argomenti.insert(argomenti.begin(),
                         {"--data", s_dati->Percorso(), "--archivio", File(), "archivio"});
        return Esegui(PercorsoCli(), argomenti);
    }

    static std::vector<std::string> Salva(const std::string &cognome, const std::string &nome,
                                          const std::string &sesso = "f")
    {
        return {"salva", "--cognome", cognome,      "--nome",  nome,     "--sesso",
                sesso,   "--nascita", "02/05/1990", "--luogo", "abbadia"};
    }

    static std::unique_ptr<Cartella> s_dati;
    Cartella m_cartella;
};

std::unique_ptr<Cartella> ArchivioCli::s_dati;

std::vector<std::string> Con(std::vector<std::string> base, std::vector<std::string> altro)
{
    base.insert(base.end(), altro.begin(), altro.end());
    return base;
}

TEST_F(ArchivioCli, SaveAppendsOneRecordAndListShowsThePersonsInItalianOrder)
{
    const Risultato primo = Archivio(Salva("Rossini", "Anna"));
    EXPECT_EQ(primo.uscita, 0) << primo.err;
    EXPECT_EQ(primo.out, "RSSNNA90E42A000I\n");
    EXPECT_EQ(std::filesystem::file_size(File()), RecordArchivio);
    ASSERT_EQ(Archivio(Salva("D'Angelo", "Nicolò")).uscita, 0);
    ASSERT_EQ(Archivio(Salva("Rossi", "Zeno")).uscita, 0);
    EXPECT_EQ(std::filesystem::file_size(File()), 3 * RecordArchivio);

    const Risultato elenco = Archivio({"elenca"});
    EXPECT_EQ(elenco.uscita, 0) << elenco.err;
    EXPECT_EQ(elenco.out, "D'ANGELO  NICOLÒ\tDNGNCL90E42A000B\tF\tABBADIA\tAB\t02/05/1990\n"
                          "ROSSI  ZENO\tRSSZNE90E42A000Y\tF\tABBADIA\tAB\t02/05/1990\n"
                          "ROSSINI  ANNA\tRSSNNA90E42A000I\tF\tABBADIA\tAB\t02/05/1990\n");
}

TEST_F(ArchivioCli, ListAsJsonIsAnArrayOfPersons)
{
    ASSERT_EQ(Archivio(Con(Salva("Bianchi", "Lucia"), {"--json"})).out,
              "{\"codice\": \"BNCLCU90E42A000R\", \"visualizzato\": \"BNC LCU 90E42 A000R\", "
              "\"data\": \"02/05/1990\"}\n");
    const Risultato r = Archivio({"elenca", "--json"});
    EXPECT_EQ(r.uscita, 0);
    EXPECT_EQ(r.out, "[{\"cognome\": \"BIANCHI\", \"nome\": \"LUCIA\", \"codice\": "
                     "\"BNCLCU90E42A000R\", \"sesso\": \"F\", \"luogo\": \"ABBADIA\", "
                     "\"provincia\": \"AB\", \"data\": \"02/05/1990\"}]\n");
}

TEST_F(ArchivioCli, RefusalsLeaveTheFileAsItWas)
{
    ASSERT_EQ(Archivio(Salva("Bianchi", "Lucia")).uscita, 0);
    const std::string prima = LeggiTutto(File());
    struct Caso
    {
        std::vector<std::string> argomenti;
        std::string messaggio;
    };
    const Caso casi[] = {
        {Salva("Bianchi", "Lucia"), "Codice Fiscale già presente in archivio!"},
        {Salva("Verdi", "Lucia", "x"), "Indicare il sesso"},
        {{"elimina", "VRDLCU90E42A000X"}, "Codice Fiscale non presente in archivio."},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.argomenti[0] + " " + caso.argomenti[1]);
        const std::vector<std::string> &argomenti = caso.argomenti;
        const Risultato r = Archivio(argomenti);
        EXPECT_EQ(r.uscita, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, caso.messaggio.size()), caso.messaggio);
        const Risultato j = Archivio(Con(argomenti, {"--json"}));
        EXPECT_EQ(j.uscita, 1);
        EXPECT_EQ(j.out.substr(0, 12), "{\"errore\": \"");
        EXPECT_EQ(LeggiTutto(File()), prima);
    }
}

TEST_F(ArchivioCli, DeleteRemovesEveryRecordOfTheCodeAndKeepsABackup)
{
    const VoceArchivio rossi = VoceArchivio::DaPersona(
        {"ROSSI", "ANNA", "RSSNNA90E42A000G", "F", "ABBADIA", "AB", "02/05/1990"});
    const VoceArchivio verdi = VoceArchivio::DaPersona(
        {"VERDI", "ANNA", "VRDNNA90E42A000B", "F", "ABBADIA", "AB", "02/05/1990"});
    const std::string vecchio = RecordDaVoce(rossi) + RecordDaVoce(verdi) + RecordDaVoce(rossi);
    ScriviTutto(File(), vecchio);

    const Risultato r = Archivio({"elimina", "rssnna90e42a000g", "--json"});
    EXPECT_EQ(r.uscita, 0) << r.err;
    EXPECT_EQ(r.out, "{\"eliminati\": 2}\n");
    EXPECT_EQ(LeggiTutto(File()), RecordDaVoce(verdi));
    EXPECT_EQ(LeggiTutto(m_cartella.File("CFSTore.BAK")), vecchio);

    const Risultato testo = Archivio({"elimina", "VRDNNA90E42A000B"});
    EXPECT_EQ(testo.uscita, 0);
    EXPECT_EQ(testo.out, "");
    EXPECT_EQ(LeggiTutto(File()), "");
}

TEST_F(ArchivioCli, VerifyReportsRecordsFragmentAndIllegibleRecords)
{
    const VoceArchivio rossi = VoceArchivio::DaPersona(
        {"ROSSI", "ANNA", "RSSNNA90E42A000G", "F", "ABBADIA", "AB", "02/05/1990"});
    ScriviTutto(File(), RecordDaVoce(rossi) + RecordDaVoce(rossi));
    Risultato r = Archivio({"verifica"});
    EXPECT_EQ(r.uscita, 0);
    EXPECT_EQ(r.out, "record 2\n");

    ScriviTutto(File(), RecordDaVoce(rossi) + std::string(123, '\x05') + "\r\n" +
                            RecordDaVoce(rossi).substr(0, 40));
    r = Archivio({"verifica"});
    EXPECT_EQ(r.uscita, 1);
    EXPECT_EQ(r.out, "record 2\nrecord 2: campi illeggibili\n"
                     "frammento finale di 40 byte dopo l'ultimo record\n");
    r = Archivio({"verifica", "--json"});
    EXPECT_EQ(r.uscita, 1);
    EXPECT_EQ(r.out, "{\"record\": 2, \"frammento\": 40, \"problemi\": [\"record 2: campi "
                     "illeggibili\", \"frammento finale di 40 byte dopo l'ultimo record\"]}\n");
    // The garbled record is listed on a line of its own, never a crash.
    r = Archivio({"elenca"});
    EXPECT_EQ(r.uscita, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
}

TEST_F(ArchivioCli, MissingArchiveIsEmptyForListAndVerify)
{
    const Risultato elenco = Archivio({"elenca"});
    EXPECT_EQ(elenco.uscita, 0);
    EXPECT_EQ(elenco.out, "");
    EXPECT_EQ(Archivio({"elenca", "--json"}).out, "[]\n");
    const Risultato verifica = Archivio({"verifica"});
    EXPECT_EQ(verifica.uscita, 0);
    EXPECT_EQ(verifica.out, "record 0\n");
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(ArchivioCli, UnreadableArchiveEndsWithStatusTwoNamingTheFile)
{
    std::filesystem::create_directories(File());
    const std::vector<std::vector<std::string>> comandi = {
        {"elenca"}, {"verifica"}, {"elimina", "RSSNNA90E42A000G"}, Salva("Rossi", "Anna")};
    for (const auto &comando : comandi) {
        SCOPED_TRACE(comando[0]);
        const Risultato r = Archivio(comando);
        EXPECT_EQ(r.uscita, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "velmora-cli: Impossibile leggere il file \"" + File() +
                             "\": il percorso indica una cartella\n");
    }
    EXPECT_TRUE(std::filesystem::is_directory(File()));
}

TEST_F(ArchivioCli, UsageErrors)
{
    const std::vector<std::vector<std::string>> casi = {
        {}, {"sposta"}, {"elenca", "di", "troppo"}, {"elimina"}, {"verifica", "--forte", "si"}};
    for (const auto &caso : casi) {
        const Risultato r = Archivio(caso);
        EXPECT_EQ(r.uscita, 2) << (caso.empty() ? "(none)" : caso[0]);
        EXPECT_NE(r.err.find("uso: velmora-cli"), std::string::npos);
    }
}

TEST_F(ArchivioCli, DefaultArchiveLivesInTheUsersDataDirectory)
{
    const char *prima = std::getenv("XDG_DATA_HOME");
    const std::string vecchio = prima ? prima : "";
    setenv("XDG_DATA_HOME", m_cartella.Percorso().c_str(), 1);
    std::vector<std::string> argomenti = {"--data", s_dati->Percorso(), "archivio"};
    const Risultato r = Esegui(PercorsoCli(), Con(argomenti, Salva("Neri", "Eva")));
    const Risultato elenco = Esegui(PercorsoCli(), Con(argomenti, {"elenca"}));
    if (prima)
        setenv("XDG_DATA_HOME", vecchio.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(r.uscita, 0) << r.err;
    EXPECT_EQ(std::filesystem::file_size(m_cartella.File("Velmora/CFSTore.xde")), RecordArchivio);
    EXPECT_EQ(elenco.out.substr(0, 10), "NERI  EVA\t");
}

// The collator of the list is opened only where the letters alone cannot order it: a run
// that lists captions of different letters, like every command that sorts nothing, never
// loads ICU (the loader names every library it opens when asked to).
TEST_F(ArchivioCli, OnlyAListThatNeedsTheCollationOpensIcu)
{
    ASSERT_EQ(Archivio(Salva("Rossi", "Anna")).uscita, 0);
    ASSERT_EQ(Archivio(Salva("Bianchi", "Anna")).uscita, 0);
    auto caricaIcu = [&](std::vector<std::string> argomenti) {
        setenv("LD_DEBUG", "files", 1);
        const Risultato r = Archivio(std::move(argomenti));
        unsetenv("LD_DEBUG");
        EXPECT_EQ(r.uscita, 0);
        return r.err.find("libicu") != std::string::npos;
    };
    EXPECT_FALSE(caricaIcu({"elenca"}));
    EXPECT_FALSE(caricaIcu({"verifica"}));

    // The same letters but for an accent: only the collation can tell the order.
    ASSERT_EQ(Archivio(Salva("R\xC3\xB2ssi", "Anna", "m")).uscita, 0);
    EXPECT_TRUE(caricaIcu({"elenca"}));
    const Risultato r = Archivio({"elenca"});
    EXPECT_EQ(r.out, "BIANCHI  ANNA\tBNCNNA90E42A000O\tF\tABBADIA\tAB\t02/05/1990\n"
                     "ROSSI  ANNA\tRSSNNA90E42A000I\tF\tABBADIA\tAB\t02/05/1990\n"
                     "R\xC3\x92SSI  ANNA\tRSSNNA90E02A000E\tM\tABBADIA\tAB\t02/05/1990\n");
}

} // namespace
