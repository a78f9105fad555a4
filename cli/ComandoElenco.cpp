// `elenco`: a list of people or codes worked through row by row, answered as CSV (or JSON
// lines) on standard output or into a file replaced all at once.
#include "Comandi.h"

#include <cerrno>
#include <cstdio>

#include "Dati.h"
#include "Elenco.h"
#include "StoriaSigle.h"
#include "TabellaLocalita.h"
#include "Uscita.h"

namespace {

// Answers are gathered and written in pieces of about this size.
constexpr std::size_t PezzoUscita = std::size_t{1} << 16;

// The JSON line of one row: the keys of the single command, or its refusal, and the row.
std::string RigaJson(LavoroElenco lavoro, const RigaElenco &riga)
{
    OggettoJson json;
    json.Intero("riga", riga.riga);
    if (riga.esito == EsitoRiga::Rifiutata)
        return json.Testo("errore", riga.rifiuto).Testo();
    switch (lavoro) {
    case LavoroElenco::Calcola:
        ChiaviCalcolo(json, riga.calcolo);
        break;
    case LavoroElenco::Controlla:
        if (riga.analisi)
            ChiaviControlla(json, *riga.analisi);
        break;
    case LavoroElenco::Corrisponde:
        ChiaviCorrisponde(json, riga.corrispondenza);
        break;
    }
    return json.Testo();
}

} // namespace

int ComandoElenco(const Argomenti &a)
{
    if (auto errore = ControllaArgomenti(a, 2, {"output", "colonna"}))
        return ErroreUso(a, *errore);
    const std::optional<LavoroElenco> lavoro = LavoroDaNome(a.posizionali[0]);
    if (!lavoro)
        return ErroreUso(a, "lavoro sconosciuto per elenco: " + a.posizionali[0]);

    // The list's work reads only the data it needs: the history of the place codes only to
    // tell whether codes belong to their people.
    DatiLocalita localita(a);
    StoriaSigle storia;
    if (*lavoro == LavoroElenco::Corrisponde) {
        if (auto errore = localita.Tabelle())
            return ErroreDati(a, *errore);
        if (auto errore = storia.Carica(localita.Caricate()))
            return ErroreDati(a, *errore);
    } else if (auto errore = localita.Comuni()) {
        return ErroreDati(a, *errore);
    }
    const TabelleLocalita &tabelle = localita.Caricate();

    OpzioniElenco opzioni;
    opzioni.lavoro = *lavoro;
    opzioni.completo = a.json;
    if (a.opzioni.contains("colonna"))
        opzioni.colonnaCodice = Campo(Opzione(a, "colonna"));

    const bool suFile = a.opzioni.contains("output");
    const std::string uscita = Opzione(a, "output");
    std::FILE *verso = stdout;
    std::string pronto;
    auto svuota = [&](bool tutto) -> EsitoFile {
        if (pronto.empty() || (!tutto && pronto.size() < PezzoUscita))
            return std::nullopt;
        const bool scritto = std::fwrite(pronto.data(), 1, pronto.size(), verso) == pronto.size();
        pronto.clear();
        if (!scritto)
            return ErroreSistema(suFile ? uscita : std::string("stdout"), errno ? errno : EIO,
                                 true);
        return std::nullopt;
    };

    DestinazioneElenco destinazione;
    FormatoCsv formato;
    destinazione.intestazione = [&](const FormatoCsv &f, const std::vector<std::string> &campi,
                                    const ElaboratoreElenco &) {
        formato = f;
        if (!a.json)
            ScriviIntestazioneCsv(pronto, formato, campi, *lavoro);
    };
    // Rows are written by several threads at once, each into its block's text.
    destinazione.formatta = [&](const RigaElenco &riga, std::string &testo) {
        if (a.json)
            testo += RigaJson(*lavoro, riga);
        else
            ScriviRigaCsv(testo, formato, riga);
    };
    destinazione.formattaCsv = !a.json;
    destinazione.scrivi = [&](std::string_view testo) -> EsitoFile {
        if (auto errore = svuota(true))
            return errore;
        if (std::fwrite(testo.data(), 1, testo.size(), verso) != testo.size())
            return ErroreSistema(suFile ? uscita : std::string("stdout"), errno ? errno : EIO,
                                 true);
        return std::nullopt;
    };

    EsitoElenco esito;
    auto esegui = [&]() -> EsitoFile {
        esito = EseguiElenco(a.posizionali[1], opzioni, tabelle, &storia, destinazione);
        if (!esito.Riuscito())
            return esito.erroreFile ? esito.erroreFile : ErroreFile{};
        return svuota(true);
    };
    EsitoFile errore;
    if (suFile) {
        errore = ScriviFileAFlusso(uscita, [&](std::FILE *f) {
            verso = f;
            return esegui();
        });
    } else {
        errore = esegui();
    }

    // A list that is no list for the work is named like a file that cannot be read, with
    // what is wrong in it.
    if (!esito.errore.empty())
        return ErroreDati(
            a, ErroreFile{a.posizionali[1] == "-" ? "stdin" : a.posizionali[1], esito.errore});
    if (errore && !errore->file.empty())
        return ErroreDati(a, *errore);
    StampaErrore(TestoConteggi(esito.conteggi) + '\n');
    return UscitaRiuscita;
}
