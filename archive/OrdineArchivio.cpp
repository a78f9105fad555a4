#include "OrdineArchivio.h"

#include <algorithm>
#include <numeric>

#include <QCollator>
#include <QLocale>
#include <QString>

#include "Codifica.h"

namespace {

// The caption as it is compared: apostrophes and hyphens left out.
QString TestoDaConfrontare(std::string_view didascalia)
{
    QString testo = QString::fromStdString(Utf8DaWin1252(didascalia));
    testo.remove(QLatin1Char('\''));
    testo.remove(QChar(0x2019));
    testo.remove(QLatin1Char('-'));
    return testo;
}

} // namespace

OrdineArchivio::OrdineArchivio()
    : m_collatore(std::make_unique<QCollator>(QLocale(QLocale::Italian, QLocale::Italy)))
{
    m_collatore->setCaseSensitivity(Qt::CaseInsensitive);
    m_collatore->setNumericMode(false);
    m_collatore->setIgnorePunctuation(false);
}

OrdineArchivio::~OrdineArchivio() = default;

int OrdineArchivio::Confronta(std::string_view a, std::string_view b) const
{
    const int esito = m_collatore->compare(TestoDaConfrontare(a), TestoDaConfrontare(b));
    if (esito != 0)
        return esito;
    // Texts equal but for apostrophes, hyphens or letter case still get a fixed order.
    return a.compare(b);
}

std::vector<std::size_t> OrdineArchivio::Ordina(const std::vector<VoceArchivio> &voci) const
{
    std::vector<QCollatorSortKey> chiavi;
    chiavi.reserve(voci.size());
    for (const VoceArchivio &v : voci)
        chiavi.push_back(m_collatore->sortKey(TestoDaConfrontare(v.Didascalia())));
    std::vector<std::size_t> ordine(voci.size());
    std::iota(ordine.begin(), ordine.end(), std::size_t{0});
    std::stable_sort(ordine.begin(), ordine.end(), [&](std::size_t x, std::size_t y) {
        const int esito = chiavi[x].compare(chiavi[y]);
        if (esito != 0)
            return esito < 0;
        return voci[x].Didascalia() < voci[y].Didascalia();
    });
    return ordine;
}
