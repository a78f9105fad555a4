// The completion of the place field on any typed text: typed letter by letter into an empty
// field, and pasted whole over the text typed so far.

#include "Fuzz.h"

#include "Completamento.h"

namespace {

void Coerente(const TabellaComuni &tabella, const StatoLuogo &stato)
{
    VERIFICA(stato.riga >= 0 && (tabella.Vuota() || stato.riga < tabella.Righe()));
    VERIFICA(stato.testo.size() <= 34);
    if (stato.luogoScelto) {
        const RigaComune &riga = tabella.Riga(stato.riga);
        VERIFICA(Rifila(riga.Nome()) == stato.testo);
        VERIFICA(Rifila(stato.provincia) == Rifila(riga.Provincia()));
    }
    if (stato.testo.empty())
        VERIFICA(stato.provincia.empty() && stato.riga == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n)
{
    const TabellaComuni &tabella = TabellaSpedita();
    const std::string_view testo(reinterpret_cast<const char *>(dati), n);
    const StatoLuogo digitato = DigitaLuogo(tabella, testo);
    Coerente(tabella, digitato);
    const StatoLuogo incollato = Completa(tabella, testo, digitato);
    Coerente(tabella, incollato);
    // What the completion left, typed again, settles on the same state.
    const StatoLuogo ridigitato = DigitaLuogo(tabella, digitato.testo);
    VERIFICA(ridigitato.testo == digitato.testo);
    VERIFICA(ridigitato.riga == digitato.riga);
    return 0;
}
