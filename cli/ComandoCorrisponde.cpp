// `corrisponde`: whether a code belongs to a person, field by field.
#include "Comandi.h"

#include "Corrispondenza.h"
#include "Dati.h"
#include "DatiPersona.h"
#include "StoriaSigle.h"
#include "TabellaLocalita.h"
#include "Uscita.h"

namespace {

// The JSON names of the fields, in the order of CampoCodice.
constexpr std::string_view ChiaviCampi[NumeroCampiCodice] = {"cognome", "nome", "data_sesso",
                                                             "luogo", "controllo"};

} // namespace

// Fields are keyed by ChiaviCampi in CampoCodice order, and only the place field carries the
// "storico" flag.
OggettoJson &ChiaviCorrisponde(OggettoJson &json, const EsitoCorrispondenza &esito)
{
    OggettoJson campi;
    for (std::size_t i = 0; i < NumeroCampiCodice; ++i) {
        const ConfrontoCampo &c = esito.campi[i];
        OggettoJson campo;
        campo.Testo("atteso", c.atteso).Testo("trovato", c.trovato).Booleano("ok", c.ok);
        if (static_cast<CampoCodice>(i) == CampoCodice::Luogo)
            campo.Booleano("storico", c.storico);
        campi.Oggetto(ChiaviCampi[i], campo);
    }
    return json.Booleano("corrisponde", esito.corrisponde)
        .Booleano("differenziato", esito.differenziato)
        .Testo("atteso", esito.atteso)
        .Oggetto("campi", campi);
}

int ComandoCorrisponde(const Argomenti &a)
{
    // Exactly one positional argument, the code, together with the person options of `calcola`.
    if (auto errore = ControllaArgomenti(a, 1, OpzioniPersona))
        return ErroreUso(a, *errore);

    DatiLocalita localita(a);
    if (auto errore = localita.Tabelle())
        return ErroreDati(a, *errore);
    const TabelleLocalita &tabelle = localita.Caricate();
    // The code history is built from the full tables and passed to Corrispondenza for the
    // comparison.
    StoriaSigle storia;
    if (auto errore = storia.Carica(tabelle))
        return ErroreDati(a, *errore);

    const std::string codice = CampoMaiuscolo(a.posizionali[0]);
    const EsitoCorrispondenza esito =
        Corrispondenza(codice, DatiDaPersona(tabelle.comuni, PersonaDaOpzioni(a)), &storia);
    // A code that cannot be compared is refused with its message, and no field report is printed.
    if (!esito.Confrontato())
        return Rifiuta(a, esito.rifiuto);

    if (a.json) {
        OggettoJson json;
        Stampa(ChiaviCorrisponde(json, esito).Testo());
    } else {
        std::string testo = esito.corrisponde ? "Corrisponde\n" : "Non corrisponde\n";
        for (std::size_t i = 0; i < NumeroCampiCodice; ++i) {
            testo += NomeCampoCodice(static_cast<CampoCodice>(i));
            testo += ": ";
            // Text mode prints the verdict, then one line per field in CampoCodice order.
            testo += Utf8(TestoConfronto(esito.campi[i]));
            testo += '\n';
        }
        Stampa(testo);
    }
    // A mismatch exits with UscitaRifiuto even though the full comparison has been printed.
    return esito.corrisponde ? UscitaRiuscita : UscitaRifiuto;
}
