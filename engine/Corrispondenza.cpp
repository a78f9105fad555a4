/*
 * Decides whether a given code belongs to a person's data. Corrispondenza computes the expected
 * code with CalcolaCF, refuses on a failed computation or a malformed given code, then undoes the
 * substitution letters of the given code and compares it field by field through the position
 * table. Each field keeps its expected and found text; the place field may still pass through the
 * former-code history, and the check character is judged against the given code itself.
 * TestoConfronto and Differenze turn the per-field results into the printed text, naming fields
 * through NomeCampoCodice.
 */
#include "Corrispondenza.h"

#include "Analisi.h"
#include "Omocodia.h"

namespace {

struct Posizioni
{
    std::size_t inizio;
    std::size_t lunghezza;
};
// Start and length of each field, indexed in CampoCodice order; the five spans run 0-3, 3-6, 6-11,
// 11-15 and 15-16, covering the 16 characters with no gap or overlap.
constexpr std::array<Posizioni, NumeroCampiCodice> PosizioniCampi = {{
    {0, 3},
    {3, 3},
    {6, 5},
    {11, 4},
    {15, 1},
}};

// The code with every substitution letter of the digit positions back to its digit: a
// differentiated code and its base code then hold the same date, sex and place.
std::string CodiceBase(std::string_view codice, bool &differenziato)
{
    std::string base(codice);
    differenziato = false;
    // PosizioniOmocodia is 1-based, hence the minus one; LetteraInCifra returns any character that
    // is not a substitution letter unchanged, so a code already in base form is copied as is and
    // differenziato stays false.
    for (const int posizione : PosizioniOmocodia) {
        char &c = base[static_cast<std::size_t>(posizione - 1)];
        const char cifra = LetteraInCifra(c);
        if (cifra != c) {
            differenziato = true;
            c = cifra;
        }
    }
    return base;
}

} // namespace

EsitoCorrispondenza Corrispondenza(std::string_view codice, const DatiCalcolo &dati,
                                   const StoriaSigle *storia)
{
    EsitoCorrispondenza esito;
    esito.calcolo = CalcolaCF(dati);
    // A computation refusal wins over a malformed given code, and both return before any field is
    // filled, so campi keep ok false whenever Confrontato() is false.
    if (!esito.calcolo.Riuscito()) {
        esito.rifiuto = esito.calcolo.messaggio;
        return esito;
    }
    const EsitoForma forma = ControllaFormaCF(codice);
    if (!forma.Corretto()) {
        esito.rifiuto = std::string(forma.Messaggio());
        return esito;
    }

    esito.atteso = esito.calcolo.codice;
    const std::string base = CodiceBase(codice, esito.differenziato);
    // Starts true and is ANDed with every field, so a single failing field makes the whole result
    // false.
    esito.corrisponde = true;
    for (std::size_t i = 0; i < NumeroCampiCodice; ++i) {
        const auto [inizio, lunghezza] = PosizioniCampi[i];
        ConfrontoCampo &campo = esito.campi[i];
        campo.trovato = std::string(codice.substr(inizio, lunghezza));
        if (static_cast<CampoCodice>(i) == CampoCodice::Controllo) {
            // The check character must be the one of the given code's own body, whichever
            // variant it is; a difference in another field is told there, not twice.
            campo.atteso = std::string(1, CarattereDiControllo(codice));
            campo.ok = campo.atteso == campo.trovato;
        } else {
            campo.atteso = esito.atteso.substr(inizio, lunghezza);
            // The comparison uses the base form while trovato keeps the letters as written, so a
            // field differentiated with letters still matches the computed digits.
            campo.ok = campo.atteso == base.substr(inizio, lunghezza);
        }
        // Only the place field gets this second chance, and only when a history is given; the
        // expected code is passed first, then the given code's base place code.
        if (!campo.ok && static_cast<CampoCodice>(i) == CampoCodice::Luogo && storia &&
            storia->Collegate(campo.atteso, base.substr(inizio, lunghezza))) {
            campo.ok = true;
            campo.storico = true;
        }
        esito.corrisponde = esito.corrisponde && campo.ok;
    }
    return esito;
}

std::string_view NomeCampoCodice(CampoCodice campo)
{
    switch (campo) {
    case CampoCodice::Cognome:
        return "cognome";
    case CampoCodice::Nome:
        return "nome";
    case CampoCodice::DataSesso:
        return "data e sesso";
    case CampoCodice::Luogo:
        return "luogo";
    case CampoCodice::Controllo:
        return "carattere di controllo";
    }
    return {};
}

std::string TestoConfronto(const ConfrontoCampo &confronto)
{
    if (confronto.ok)
        return "ok";
    return "atteso " + confronto.atteso + ", trovato " + confronto.trovato;
}

std::string Differenze(const EsitoCorrispondenza &esito)
{
    std::string testo;
    for (std::size_t i = 0; i < NumeroCampiCodice; ++i) {
        const ConfrontoCampo &campo = esito.campi[i];
        std::string voce;
        if (!campo.ok)
            voce = TestoConfronto(campo);
        else if (campo.storico)
            voce = "sigla storica dello stesso comune, attesa " + campo.atteso + ", trovata " +
                   campo.trovato;
        else
            continue;
        if (!testo.empty())
            testo += "; ";
        testo += NomeCampoCodice(static_cast<CampoCodice>(i));
        testo += ": ";
        testo += voce;
    }
    return testo;
}
