// The changes an update reports against the set in use, worked out from the new register's
// periods and the date of the set in use, on small registers of our own.

#include "AggiornamentoDati.h"
#include "CostruzioneDati.h"
#include "Fixture.h"
#include "VerificaDati.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char *const Intestazione = "DATAISTITUZIONE,DATACESSAZIONE,CODISTAT,CODCATASTALE,"
                                 "DENOMINAZIONE_IT,DENOMTRASLITTERATA,SIGLAPROVINCIA\n";

// The set in use: a register as of the end of 2023.
const std::string RegistroVecchio = std::string(Intestazione) +
                                    "1861-03-17,9999-12-31,001001,A101,PRIMO,PRIMO,AA\n"
                                    "1861-03-17,9999-12-31,001002,A102,SECONDO,SECONDO,AA\n"
                                    "1861-03-17,9999-12-31,001003,A103,TERZO,TERZO,AA\n"
                                    "1861-03-17,9999-12-31,001004,A104,QUARTO,QUARTO,AA\n"
                                    "1861-03-17,1950-12-31,001005,A105,ANTICO,ANTICO,AA\n"
                                    "2023-12-31,9999-12-31,001006,A106,QUINTO,QUINTO,AA\n";

// The newer register: A102 renamed, A103 moved, A104 only a new ISTAT code, A101 ceased and
// merged into the new A199, A105 ceased long ago (no news).
const std::string RegistroNuovo = std::string(Intestazione) +
                                  "1861-03-17,2024-06-30,001001,A101,PRIMO,PRIMO,AA\n"
                                  "2024-07-01,9999-12-31,001099,A199,UNIONE,UNIONE,AA\n"
                                  "1861-03-17,2024-06-30,001002,A102,SECONDO,SECONDO,AA\n"
                                  "2024-07-01,9999-12-31,001002,A102,SECONDA,SECONDA,AA\n"
                                  "1861-03-17,2024-06-30,001003,A103,TERZO,TERZO,AA\n"
                                  "2024-07-01,9999-12-31,002003,A103,TERZO,TERZO,BB\n"
                                  "1861-03-17,2024-06-30,001004,A104,QUARTO,QUARTO,AA\n"
                                  "2024-07-01,9999-12-31,001044,A104,QUARTO,QUARTO,AA\n"
                                  "1861-03-17,1950-12-31,001005,A105,ANTICO,ANTICO,AA\n"
                                  "2023-12-31,9999-12-31,001006,A106,QUINTO,QUINTO,AA\n";

// Builds `registro` into `cartella` as an update would (no states, no supplement).
DatiCostruiti Costruisci(const std::string &registro, const std::string &cartella)
{
    SorgentiDati sorgenti;
    sorgenti.comuni = FonteDati{"registro.csv", registro};
    DatiCostruiti dati;
    EXPECT_FALSE(CostruisciDati(sorgenti, dati));
    if (!cartella.empty()) {
        EXPECT_FALSE(ScriviDati(dati, cartella));
    }
    return dati;
}

std::vector<std::string> Righe(const std::vector<CambioLuogo> &cambi)
{
    std::vector<std::string> righe;
    for (const CambioLuogo &c : cambi)
        righe.push_back(c.codice + " " + c.luogo + " " + c.provincia + " " + c.dal);
    return righe;
}

} // namespace

TEST(ConfrontaDati, OgniCambioDopoLaDataDeiDatiInUso)
{
    CartellaTemporanea inUso;
    Costruisci(RegistroVecchio, inUso.Percorso().string());
    OrigineDati origine;
    ASSERT_FALSE(LeggiOrigineDati(inUso.Percorso().string(), origine));
    EXPECT_EQ(origine.aggiornatiAl, "2023-12-31");
    EXPECT_EQ(origine.comuniAttivi, 5);

    const DatiCostruiti nuovi = Costruisci(RegistroNuovo, "");
    EXPECT_EQ(nuovi.aggiornatiAl, "2024-07-01");
    const CambiDati c = ConfrontaDati(nuovi.periodi, inUso.Percorso().string());
    EXPECT_EQ(Righe(c.nuovi), std::vector<std::string>{"A199 UNIONE AA 2024-07-01"});
    EXPECT_EQ(Righe(c.cessati), std::vector<std::string>{"A101 PRIMO AA 2024-06-30"});
    EXPECT_EQ(Righe(c.rinominati), std::vector<std::string>{"A102 SECONDA AA 2024-07-01"});
    EXPECT_EQ(Righe(c.cambiProvincia), std::vector<std::string>{"A103 TERZO BB 2024-07-01"});

    // Against a set that knows them already, nothing is new.
    CartellaTemporanea aggiornato;
    Costruisci(RegistroNuovo, aggiornato.Percorso().string());
    const CambiDati niente = ConfrontaDati(nuovi.periodi, aggiornato.Percorso().string());
    EXPECT_TRUE(niente.nuovi.empty() && niente.cessati.empty() && niente.rinominati.empty() &&
                niente.cambiProvincia.empty());
}

// A set in use without the date of its source (a folder from elsewhere): the rows it lacks
// are the news, and ceased places cannot be told.
TEST(ConfrontaDati, SenzaDataSoloLeRigheMancanti)
{
    CartellaTemporanea inUso;
    Costruisci(RegistroVecchio, inUso.Percorso().string());
    std::filesystem::remove(inUso.File("Manifesto.txt"));
    const CambiDati c =
        ConfrontaDati(Costruisci(RegistroNuovo, "").periodi, inUso.Percorso().string());
    EXPECT_EQ(Righe(c.nuovi), std::vector<std::string>{"A199 UNIONE AA 2024-07-01"});
    EXPECT_TRUE(c.cessati.empty());
    EXPECT_EQ(Righe(c.rinominati), std::vector<std::string>{"A102 SECONDA AA 2024-07-01"});
    EXPECT_EQ(Righe(c.cambiProvincia), std::vector<std::string>{"A103 TERZO BB 2024-07-01"});
}

TEST(ScegliCartellaDati, IlPiuRecenteSeIntegro)
{
    CartellaTemporanea installati, base;
    Costruisci(RegistroVecchio, installati.Percorso().string());
    const std::string utente = base.File("dati");
    const std::string cartella = installati.Percorso().string();

    // No per-user set; a named folder always wins.
    EXPECT_EQ(ScegliCartellaDati(std::nullopt, cartella, utente).origine,
              OrigineDatiInUso::Installati);
    const SceltaDati opzione = ScegliCartellaDati(std::string("/altrove"), cartella, utente);
    EXPECT_EQ(opzione.origine, OrigineDatiInUso::Opzione);
    EXPECT_EQ(opzione.cartella, "/altrove");

    // A newer per-user set is used; as old as the installed one, it is not.
    std::filesystem::create_directory(utente);
    Costruisci(RegistroNuovo, utente);
    const SceltaDati nuova = ScegliCartellaDati(std::nullopt, cartella, utente);
    EXPECT_EQ(nuova.origine, OrigineDatiInUso::Utente);
    EXPECT_EQ(nuova.mostrata, utente);
    EXPECT_FALSE(nuova.avviso);
    Costruisci(RegistroVecchio, utente);
    EXPECT_EQ(ScegliCartellaDati(std::nullopt, cartella, utente).origine,
              OrigineDatiInUso::Installati);

    // A damaged one is set aside with the damage named.
    Costruisci(RegistroNuovo, utente);
    std::string comuni = LeggiFile(utente + "/WxDllclt0.xde");
    comuni[5] ^= 1;
    ScriviFile(utente + "/WxDllclt0.xde", comuni);
    const SceltaDati danneggiata = ScegliCartellaDati(std::nullopt, cartella, utente);
    EXPECT_EQ(danneggiata.origine, OrigineDatiInUso::Installati);
    ASSERT_TRUE(danneggiata.avviso);
    EXPECT_NE(danneggiata.avviso->Messaggio().find("WxDllclt0.xde"), std::string::npos);
}
