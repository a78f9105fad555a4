/*
 * Turns a Persona into DatiCalcolo as the window fields would hold them, upper-casing the text and
 * resolving the place to a municipality row. The row is found either by a walk over the whole
 * table (RigaPerNome) or through IndiceNomi, a map from trimmed name to row numbers built once;
 * both return the first row in file order that matches the name and, when given, the province.
 */
#include "DatiPersona.h"

#include "Codifica.h"
#include "Testo.h"

// Keeps the first M or F found anywhere in the text and drops everything else; text with neither
// gives an empty string.
std::string CampoSesso(std::string_view testo)
{
    for (char c : testo) {
        if (c == 'M' || c == 'F')
            return std::string(1, c);
    }
    return {};
}

int RigaPerNome(const TabellaComuni &tabella, std::string_view nome,
                const std::optional<std::string> &provincia)
{
    nome = Rifila(nome);
    if (nome.empty())
        return -1;
    for (int riga = 0; riga < tabella.Righe(); ++riga) {
        const RigaComune &r = tabella.Riga(riga);
        if (Rifila(r.Nome()) == nome && (!provincia || Rifila(r.Provincia()) == Rifila(*provincia)))
            return riga;
    }
    return -1;
}

IndiceNomi::IndiceNomi(const TabellaComuni &tabella) : m_tabella(tabella)
{
    // Rows are appended in table order, so Riga returns the same first match as RigaPerNome; the
    // index keeps a reference to the table, which must outlive it.
    for (int riga = 0; riga < tabella.Righe(); ++riga)
        m_righe[Rifila(tabella.Riga(riga).Nome())].push_back(riga);
}

int IndiceNomi::Riga(std::string_view nome, const std::optional<std::string> &provincia) const
{
    const auto it = m_righe.find(Rifila(nome));
    if (it == m_righe.end())
        return -1;
    for (const int riga : it->second) {
        if (!provincia || Rifila(m_tabella.Riga(riga).Provincia()) == Rifila(*provincia))
            return riga;
    }
    return -1;
}

DatiCalcolo DatiDaPersona(const TabellaComuni &tabella, const Persona &persona, int annoCorrente,
                          const IndiceNomi *indice)
{
    DatiCalcolo dati;
    dati.cognome = MaiuscoloWin1252(persona.cognome);
    dati.nome = MaiuscoloWin1252(persona.nome);
    dati.sesso = CampoSesso(MaiuscoloWin1252(persona.sesso));
    dati.data = persona.data;
    dati.luogo = MaiuscoloWin1252(persona.luogo);
    dati.annoCorrente = annoCorrente;
    std::optional<std::string> provincia;
    if (persona.provincia)
        provincia = MaiuscoloWin1252(*persona.provincia);
    dati.luogoScelto = true;
    // luogoScelto is set whatever the lookup finds; with no matching row the place keeps the
    // upper-cased typed text and the province, place code and variation stay empty.
    const int riga =
        indice ? indice->Riga(dati.luogo, provincia) : RigaPerNome(tabella, dati.luogo, provincia);
    if (riga >= 0) {
        const RigaComune &r = tabella.Riga(riga);
        dati.luogo = std::string(Rifila(r.Nome()));
        dati.provincia = std::string(r.Provincia());
        dati.sigla = std::string(r.Sigla());
        dati.variazione = std::string(1, r.Variazione());
    }
    return dati;
}
