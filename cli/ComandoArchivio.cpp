// `velmora-cli archivio`: the personal archive through the same archive code as the window.

#include "Comandi.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Archivio.h"
#include "OrdineArchivio.h"
#include "RecordArchivio.h"
#include "Uscita.h"

namespace {

// The archive's messages, as the window shows them (Windows-1252).
constexpr std::string_view MessaggioDuplicato = "Codice Fiscale gi\xE0 presente in archivio!";
constexpr std::string_view MessaggioAssente = "Codice Fiscale non presente in archivio.";

// A field of a damaged record may hold control characters: in a line of text each shows as
// "?", so that every person keeps one line.
std::string Visibile(std::string testo)
{
    // Bytes below 0x20 and DEL become '?'; a tab inside a field, for example, would otherwise add
    // a column to the tab-separated line.
    for (char &c : testo) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return testo;
}

std::string PercorsoArchivio(const Argomenti &a)
{
    // An archive file given on the command line overrides the user's default path.
    return a.fileArchivio ? *a.fileArchivio : PercorsoArchivioUtente();
}

// The subcommand's own view of the line: its name as the command, its arguments after it.
Argomenti Sottocomando(const Argomenti &a)
{
    // The copy keeps the options and the JSON flag. For `archivio elimina X` the command becomes
    // "archivio elimina" and the positionals become just X. The caller has already checked that a
    // first argument exists.
    Argomenti sotto = a;
    sotto.comando = "archivio " + a.posizionali.front();
    sotto.posizionali.erase(sotto.posizionali.begin());
    return sotto;
}

// Stricter than ControllaArgomenti: no option at all is accepted here, and only the first one in
// the map's order is named.
bool SenzaArgomenti(const Argomenti &a, std::size_t quanti, std::string &errore)
{
    if (!a.opzioni.empty()) {
        errore = "opzione sconosciuta per " + a.comando + ": --" + a.opzioni.begin()->first;
        return false;
    }
    if (a.posizionali.size() != quanti) {
        errore =
            (a.posizionali.size() < quanti ? "argomenti mancanti per " : "troppi argomenti per ") +
            a.comando;
        return false;
    }
    return true;
}

int Elenca(const Argomenti &a)
{
    std::string errore;
    if (!SenzaArgomenti(a, 0, errore))
        return ErroreUso(a, errore);
    Archivio archivio(PercorsoArchivio(a));
    if (auto e = archivio.Leggi())
        return ErroreDati(a, *e);

    const std::vector<VoceArchivio> &voci = archivio.Voci();
    const OrdineArchivio ordine;
    // The JSON array is built by hand: each object's text ends with a line feed, which is dropped
    // so that the objects join on one line separated by ", ".
    std::string testo = a.json ? "[" : "";
    bool primo = true;
    // Ordina gives indices into the entries, so the displayed order is computed without reordering
    // the archive's own list.
    for (std::size_t i : ordine.Ordina(voci)) {
        const VoceArchivio &v = voci[i];
        if (a.json) {
            std::string oggetto = OggettoJson()
                                      .Testo("cognome", v.Cognome())
                                      .Testo("nome", v.Nome())
                                      .Testo("codice", v.Codice())
                                      .Testo("sesso", v.Sesso())
                                      .Testo("luogo", v.Luogo())
                                      .Testo("provincia", v.Provincia())
                                      .Testo("data", v.Data())
                                      .Testo();
            oggetto.pop_back(); // the line feed
            testo += primo ? "" : ", ";
            testo += oggetto;
        } else {
            // Each field is made visible before conversion to UTF-8, so control characters in any
            // column cannot split one person over several lines.
            std::string riga = Visibile(v.Didascalia());
            for (std::string_view campo :
                 {v.Codice(), v.Sesso(), v.Luogo(), v.Provincia(), v.Data()})
                riga += '\t' + Visibile(std::string(campo));
            testo += Utf8(riga);
            testo += '\n';
        }
        primo = false;
    }
    if (a.json)
        testo += "]\n";
    Stampa(testo);
    return UscitaRiuscita;
}

int Salva(const Argomenti &a)
{
    DatiCalcolo dati;
    EsitoCalcolo esito;
    // The options are checked and the code computed exactly as in `calcola`; a refusal stops here,
    // before the archive file is opened.
    if (const auto uscita = CalcolaDaOpzioni(a, dati, esito))
        return *uscita;

    // The record takes the fields as the window holds them after the computation.
    const VoceArchivio voce =
        VoceArchivio::DaPersona({dati.cognome, dati.nome, esito.codice, dati.sesso, dati.luogo,
                                 dati.provincia, esito.data});
    Archivio archivio(PercorsoArchivio(a));
    const EsitoSalvataggio salvataggio = archivio.Salva(voce);
    switch (salvataggio.tipo) {
    case EsitoSalvataggio::Tipo::Duplicato:
        // A duplicate is a refusal, not a data error, so it exits with the refusal status and the
        // archive message.
        return Rifiuta(a, MessaggioDuplicato);
    case EsitoSalvataggio::Tipo::Errore:
        return ErroreDati(a, *salvataggio.errore);
    case EsitoSalvataggio::Tipo::Salvato:
        break;
    }
    // The person is in the archive: from here nothing turns the save into a failure.
    if (salvataggio.avviso)
        Avviso(*salvataggio.avviso);
    StampaCalcolo(a, esito);
    return UscitaFinale(UscitaRiuscita, true);
}

int Elimina(const Argomenti &a)
{
    std::string errore;
    if (!SenzaArgomenti(a, 1, errore))
        return ErroreUso(a, errore);
    Archivio archivio(PercorsoArchivio(a));
    // The code is uppercased before matching, and the count reports how many records were removed,
    // which may be more than one.
    const EsitoEliminazione esito = archivio.Elimina(CampoMaiuscolo(a.posizionali[0]));
    if (esito.errore)
        return ErroreDati(a, *esito.errore);
    // Finding nothing to remove is a refusal with the archive's message, not a data error.
    if (esito.eliminati == 0)
        return Rifiuta(a, MessaggioAssente);
    if (esito.avviso)
        Avviso(*esito.avviso);
    if (a.json)
        Stampa(OggettoJson().Intero("eliminati", esito.eliminati).Testo());
    return UscitaFinale(UscitaRiuscita, true);
}

int Verifica(const Argomenti &a)
{
    std::string errore;
    if (!SenzaArgomenti(a, 0, errore))
        return ErroreUso(a, errore);
    const Archivio archivio(PercorsoArchivio(a));
    StatoArchivio stato;
    if (auto e = archivio.Verifica(stato))
        return ErroreDati(a, *e);

    std::vector<std::string> problemi;
    for (std::size_t n : stato.illeggibili)
        problemi.push_back("record " + std::to_string(n) + ": campi illeggibili");
    // A nonzero fragment means bytes were left after the last whole record, reported with their
    // count.
    if (stato.frammento != 0)
        problemi.push_back("frammento finale di " + std::to_string(stato.frammento) +
                           " byte dopo l'ultimo record");
    if (a.json) {
        Stampa(OggettoJson()
                   .Intero("record", static_cast<long long>(stato.record))
                   .Intero("frammento", static_cast<long long>(stato.frammento))
                   .Elenco("problemi", problemi)
                   .Testo());
    } else {
        std::string testo = "record " + std::to_string(stato.record) + '\n';
        for (const std::string &p : problemi)
            testo += p + '\n';
        Stampa(testo);
    }
    // Any unreadable record or leftover fragment gives UscitaRifiuto, though the full report is
    // still printed.
    return problemi.empty() ? UscitaRiuscita : UscitaRifiuto;
}

} // namespace

int ComandoArchivio(const Argomenti &a)
{
    if (a.posizionali.empty())
        return ErroreUso(a, "manca il sottocomando di archivio");
    // Built once on first use; subcommand names must match exactly, so a different letter case is
    // reported as unknown.
    static const std::map<std::string_view, int (*)(const Argomenti &)> sottocomandi = {
        {"elenca", Elenca}, {"salva", Salva}, {"elimina", Elimina}, {"verifica", Verifica}};
    const auto sotto = sottocomandi.find(a.posizionali.front());
    if (sotto == sottocomandi.end())
        return ErroreUso(a, "sottocomando di archivio sconosciuto: " + a.posizionali.front());
    return sotto->second(Sottocomando(a));
}
