// The code analysis on any bytes as the text of the code field: the batch's verdict must be
// the one the full analysis renders, and neither may fail.

#include "Fuzz.h"

#include "Analisi.h"

namespace {

constexpr int Anno = 2026;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n)
{
    const TabellaComuni &tabella = TabellaSpedita();
    static const AnalizzatoreCF analizzatore(tabella, Anno);
    const std::string testo(reinterpret_cast<const char *>(dati), n);

    const EsitoRapido rapido = analizzatore.Verifica(testo);
    const EsitoForma forma = ControllaFormaCF(testo);
    if (!forma.Corretto()) {
        // Refused by the form checks: the batch answers with their message.
        VERIFICA(!rapido.valido);
        VERIFICA(rapido.problema == forma.Messaggio());
        return 0;
    }

    const RisultatoAnalisi completo = AnalizzaCF(testo, testo, false, tabella, Anno);
    const VerdettoCF verdetto = EsaminaCF(testo, tabella, Anno);
    VERIFICA(rapido.valido == completo.valido);
    VERIFICA(verdetto.Valido() == completo.valido);
    VERIFICA(rapido.problema == PrimoProblema(verdetto));
    VERIFICA(rapido.Data() == completo.data);
    if (rapido.sesso != 0)
        VERIFICA(completo.sesso && *completo.sesso == std::string(1, rapido.sesso));
    VERIFICA(completo.riga == verdetto.riga);
    if (verdetto.riga >= 0) {
        const RigaComune &riga = tabella.Riga(verdetto.riga);
        VERIFICA(rapido.luogo == Rifila(riga.Nome()));
        VERIFICA(rapido.provincia == Rifila(riga.Provincia()));
    } else {
        VERIFICA(rapido.luogo.empty() && rapido.provincia.empty());
    }
    if (!completo.valido)
        VERIFICA(!completo.rapporto.empty());
    // The same code examined again gives the same answer.
    VERIFICA(analizzatore.Verifica(testo).problema == rapido.problema);
    return 0;
}
