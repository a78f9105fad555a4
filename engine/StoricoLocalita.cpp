/*
 * Builds the Italian information lines for a municipality row from its change flag. The lines
 * start with a heading, a blank line and the row's own locality line. For O and V the row is
 * compared with the successor in its 40-character history record, and for A the record names the
 * municipality it was merged into. For P the receiving localities come from the aggregation table.
 * InformazioniLocalita reads the record from the history file and hands it to RigheInformazioni.
 */
#include "StoricoLocalita.h"

#include "Testo.h"

namespace {

constexpr std::string_view Intestazione = "INFORMAZIONI:";
constexpr std::string_view Aggregata = "\xE8 stata aggregata a: "; // "è stata aggregata a: "

struct Successore
{
    std::string_view nome;
    std::string_view provincia;
    std::string_view sigla;
};

Successore LeggiSuccessore(std::string_view storico)
{
    // A field starting past the end of a short or empty record comes back empty instead of making
    // substr throw. A field cut off by the record's end keeps whatever characters are there.
    auto campo = [&](std::size_t inizio, std::size_t lunghezza) {
        if (inizio >= storico.size())
            return std::string_view{};
        return Rifila(storico.substr(inizio, lunghezza));
    };
    // Record layout: name at 0-33, province at 34-35, place code at 36-39.
    return {campo(0, 34), campo(34, 2), campo(36, 4)};
}

// A change of name or province, shared by the flags "O" and "V"; only "O" goes on to
// name a change of place code.
void RigheCambiamento(std::vector<std::string> &righe, std::string_view n1, std::string_view p1,
                      std::string_view c1, const Successore &s, bool conSigla)
{
    // Both sides are trimmed, so padding alone never counts as a change.
    const bool nome = n1 != s.nome;
    const bool provincia = p1 != s.provincia;
    if (nome && provincia)
        righe.emplace_back("ha cambiato denominazione e provincia in");
    else if (nome)
        righe.emplace_back("ha cambiato denominazione in");
    else if (provincia)
        righe.emplace_back("ha cambiato provincia in");
    // The successor line follows only a change of name or province; a change of code alone is told
    // by the code line.
    if (nome || provincia)
        righe.push_back(RigaLocalita(s.nome, s.provincia, s.sigla));
    if (conSigla && c1 != s.sigla) {
        righe.push_back(std::string(nome || provincia ? "ha inoltre cambiato Sigla Fiscale in "
                                                      : "ha cambiato Sigla Fiscale in ") +
                        std::string(s.sigla));
    }
}

// The receiving localities of a municipality merged into several: the aggregation rows
// whose first four columns equal the municipality's record, within the run of its
// first letter. The receiving name keeps its padding, so the "(" of all lines align.
void RigheAggregazioni(std::vector<std::string> &righe, const RigaComune &riga,
                       const TabellaAggregazioni &aggregazioni)
{
    // The whole record, trimmed, is the key each aggregation row's Chiave must equal.
    const std::string_view chiave = Rifila(riga.Record());
    if (chiave.empty())
        return;
    const char iniziale = chiave.front();
    for (int r = aggregazioni.InizioLettera(iniziale); r < aggregazioni.Righe(); ++r) {
        const RigaAggregazione &a = aggregazioni.Riga(r);
        // The rows are grouped by first letter, so the first row of another letter ends the
        // search.
        if (a.Nome().front() != iniziale)
            break;
        if (a.Chiave() != chiave)
            continue;
        std::string linea(a.NomeRicevente());
        linea += '(';
        linea += a.ProvinciaRicevente();
        linea += ") - ";
        linea += a.SiglaRicevente();
        righe.push_back(std::move(linea));
    }
}

} // namespace

std::string RigaLocalita(std::string_view nome, std::string_view provincia, std::string_view sigla)
{
    std::string linea(nome);
    linea += " (";
    linea += provincia;
    linea += ") - ";
    linea += sigla;
    return linea;
}

std::vector<std::string> RigheInformazioni(const RigaComune &riga, std::string_view storico,
                                           const TabellaAggregazioni &aggregazioni)
{
    const char flag = riga.Variazione();
    // Any other flag, a blank included, means no recorded change and gives no lines at all.
    if (flag != 'O' && flag != 'V' && flag != 'A' && flag != 'P')
        return {};

    const std::string_view n1 = Rifila(riga.Nome());
    const std::string_view p1 = Rifila(riga.Provincia());
    const std::string_view c1 = Rifila(riga.Sigla());
    const Successore successore = LeggiSuccessore(storico);
    // A row beyond the end of the history file has no successor to name.
    const bool conStorico = !storico.empty();

    std::vector<std::string> righe;
    righe.emplace_back(Intestazione);
    righe.emplace_back();
    righe.push_back(RigaLocalita(n1, p1, c1));

    switch (flag) {
    case 'O':
        if (conStorico)
            RigheCambiamento(righe, n1, p1, c1, successore, true);
        break;
    case 'V':
        if (conStorico) {
            RigheCambiamento(righe, n1, p1, c1, successore, false);
            // V marks a successor that changed again, so the text then points the reader to the
            // successor's own entry.
            righe.emplace_back("che ha, a sua volta, subito modifiche.");
            righe.emplace_back();
            righe.emplace_back("Per ulteriori informazioni vedi: ");
            righe.push_back(RigaLocalita(successore.nome, successore.provincia, successore.sigla));
        }
        break;
    case 'A':
        if (conStorico) {
            righe.emplace_back(Aggregata);
            righe.push_back(RigaLocalita(successore.nome, successore.provincia, successore.sigla));
        }
        break;
    // P takes its receivers from the aggregation table, so it does not depend on conStorico.
    case 'P':
        righe.emplace_back(Aggregata);
        RigheAggregazioni(righe, riga, aggregazioni);
        break;
    }
    return righe;
}

EsitoFile InformazioniLocalita(const TabellaComuni &comuni, const TabellaAggregazioni &aggregazioni,
                               const std::string &percorsoStorico, int riga,
                               std::vector<std::string> &righe)
{
    righe.clear();
    std::string storico;
    // The record is read before the row is checked, so an unreadable history file fails even for a
    // row outside the table.
    if (auto errore = LeggiRecordStorico(percorsoStorico, riga, storico))
        return errore;
    // A row outside the table is not an error: righe stays empty from the clear above.
    if (riga < 0 || riga >= comuni.Righe())
        return std::nullopt;
    righe = RigheInformazioni(comuni.Riga(riga), storico, aggregazioni);
    return std::nullopt;
}

EsitoFile InformazioniLocalita(const TabelleLocalita &tabelle, int riga,
                               std::vector<std::string> &righe)
{
    return InformazioniLocalita(tabelle.comuni, tabelle.aggregazioni, tabelle.PercorsoStorico(),
                                riga, righe);
}
