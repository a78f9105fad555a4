#include "Completamento.h"

namespace {

bool Lettera(char c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

StatoLuogo Completa(const TabellaComuni &tabella, std::string_view testo, const StatoLuogo &prima)
{
    StatoLuogo stato = prima;
    stato.testo.assign(testo);
    stato.cursoreAllaFine = false;
    for (;;) {
        stato.luogoScelto = false;
        const std::string &s = stato.testo;
        const std::size_t a = s.size();
        if (a == 0) {
            stato.provincia.clear();
            stato.riga = 0;
            return stato;
        }
        const char f = s[0];
        if (!Lettera(f)) {
            // Emptying the field is a change of its own, which finds it empty.
            stato.testo.clear();
            continue;
        }
        for (int riga = tabella.InizioLettera(f); riga < tabella.Righe(); ++riga) {
            const RigaComune &r = tabella.Riga(riga);
            const std::string_view nome = r.Nome();
            // The name followed by one blank matches the padded column, but is no name:
            // the scan goes on to a name that really continues with that blank.
            if (a <= nome.size() && nome.compare(0, a, s) == 0 && a != Rifila(nome).size() + 1) {
                const std::string_view rifilato = Rifila(nome);
                stato.riga = riga;
                if (s == rifilato) {
                    stato.luogoScelto = true;
                    stato.provincia.assign(r.Provincia());
                } else {
                    stato.provincia.clear();
                }
                return stato;
            }
            if (nome[0] != f)
                break;
        }
        // No name continues with the character just typed: refuse it.
        stato.cursoreAllaFine = true;
        if (a == 1)
            return stato;
        stato.testo.resize(a - 1);
    }
}

StatoLuogo DigitaLuogo(const TabellaComuni &tabella, std::string_view testo)
{
    StatoLuogo stato;
    for (char c : testo) {
        const std::string prossimo = stato.testo + c;
        stato = Completa(tabella, prossimo, stato);
    }
    return stato;
}
