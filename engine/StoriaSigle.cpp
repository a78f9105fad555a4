/*
 * Builds directed links between place codes, each packed into a 32-bit key, from the aggregation
 * rows and from the history records of rows flagged O, V or A. Collegate then asks whether a path
 * joins two codes in either direction. Carica clears all links first, so it must run before
 * Collegate gives meaningful answers.
 */
#include "StoriaSigle.h"

#include <unordered_set>

#include "Testo.h"

std::uint32_t StoriaSigle::Chiave(std::string_view sigla)
{
    std::uint32_t chiave = 0;
    // Packs four bytes with the first byte highest, padding with blanks: "H501" becomes
    // 0x48353031, and only the first four characters count.
    for (std::size_t i = 0; i < 4; ++i)
        chiave = chiave << 8 | static_cast<unsigned char>(i < sigla.size() ? sigla[i] : ' ');
    return chiave;
}

void StoriaSigle::Collega(std::string_view da, std::string_view verso)
{
    da = Rifila(da);
    verso = Rifila(verso);
    if (da.size() != 4 || verso.size() != 4 || da == verso)
        return;
    auto &successori = m_successori[Chiave(da)];
    const std::uint32_t chiave = Chiave(verso);
    // This scan keeps each successor once per code, so a repeated row adds no second link.
    for (const std::uint32_t s : successori) {
        if (s == chiave)
            return;
    }
    successori.push_back(chiave);
}

EsitoFile StoriaSigle::Carica(const TabellaComuni &comuni, const TabellaAggregazioni &aggregazioni,
                              const std::string &percorsoStorico)
{
    m_successori.clear();
    for (int r = 0; r < aggregazioni.Righe(); ++r) {
        const RigaAggregazione &a = aggregazioni.Riga(r);
        Collega(a.Sigla(), a.SiglaRicevente());
    }
    // The successor of a row is in its history record, the record of the same number.
    return LeggiFileTabella(percorsoStorico, DatiStorico, [&](int riga, std::string_view dati) {
        // A history record beyond the end of the municipality table has no row whose flag could be
        // read, so it is skipped.
        if (riga >= comuni.Righe())
            return;
        const RigaComune &comune = comuni.Riga(riga);
        const char flag = comune.Variazione();
        if (flag == 'O' || flag == 'V' || flag == 'A')
            Collega(comune.Sigla(), Sottotesto(dati, 36, 4));
    });
}

EsitoFile StoriaSigle::Carica(const TabelleLocalita &tabelle)
{
    return Carica(tabelle.comuni, tabelle.aggregazioni, tabelle.PercorsoStorico());
}

bool StoriaSigle::Raggiunge(std::uint32_t da, std::uint32_t verso) const
{
    // A walk over the links; a loop in damaged data ends because each code is seen once.
    std::vector<std::uint32_t> daVisitare{da};
    std::unordered_set<std::uint32_t> visti{da};
    while (!daVisitare.empty()) {
        const std::uint32_t sigla = daVisitare.back();
        daVisitare.pop_back();
        const auto it = m_successori.find(sigla);
        if (it == m_successori.end())
            continue;
        for (const std::uint32_t s : it->second) {
            if (s == verso)
                return true;
            // insert reports whether the code was new, so each code enters the stack at most once.
            if (visti.insert(s).second)
                daVisitare.push_back(s);
        }
    }
    return false;
}

bool StoriaSigle::Collegate(std::string_view a, std::string_view b) const
{
    a = Rifila(a);
    b = Rifila(b);
    if (a.size() != 4 || b.size() != 4 || a == b)
        return false;
    // Both directions are tried because either code may be the later one.
    return Raggiunge(Chiave(a), Chiave(b)) || Raggiunge(Chiave(b), Chiave(a));
}
