#include "OrdineArchivio.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

#include "Codifica.h"
#include "CollatoreItaliano.h"

namespace {

// The caption as it is compared: apostrophes and hyphens left out.
std::u16string TestoDaConfrontare(std::string_view didascalia)
{
    std::u16string testo = Utf16DaWin1252(didascalia);
    std::erase_if(testo, [](char16_t c) { return c == u'\'' || c == u'\u2019' || c == u'-'; });
    return testo;
}

// The letters of a caption as the collation weighs them first: every accented capital as its
// plain letter, apostrophes and hyphens left out, the blank kept (it weighs less than any
// letter). For captions made only of capitals, accented capitals, blanks, apostrophes and
// hyphens, two different keys order the captions exactly as the collation does, byte by
// byte; only captions with equal keys need the collation itself. False for a caption with
// any other character. The key is appended to `chiave`.
bool AggiungiChiavePrimaria(std::string_view didascalia, std::string &chiave)
{
    // Windows-1252 0xC0..0xDF: the plain letter of each accented capital, 0 for the others.
    static constexpr char Base[32] = {'A', 'A', 'A', 'A', 'A', 'A', 0,   'C', 'E', 'E', 'E',
                                      'E', 'I', 'I', 'I', 'I', 0,   'N', 'O', 'O', 'O', 'O',
                                      'O', 0,   0,   'U', 'U', 'U', 'U', 'Y', 0,   0};
    for (char c : didascalia) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || b == ' ')
            chiave += c;
        else if (b >= 0xC0 && b <= 0xDF && Base[b - 0xC0] != 0)
            chiave += Base[b - 0xC0];
        else if (b != '\'' && b != '-' && b != 0x92)
            return false;
    }
    return true;
}

} // namespace

OrdineArchivio::OrdineArchivio() = default;

OrdineArchivio::~OrdineArchivio() = default;

const CollatoreItaliano &OrdineArchivio::Collatore() const
{
    if (!m_collatore)
        m_collatore = std::make_unique<CollatoreItaliano>();
    return *m_collatore;
}

int OrdineArchivio::Confronta(std::string_view a, std::string_view b) const
{
    const int esito = Collatore().Confronta(TestoDaConfrontare(a), TestoDaConfrontare(b));
    if (esito != 0)
        return esito;
    // Texts equal but for apostrophes, hyphens or letter case still get a fixed order.
    return a.compare(b);
}

std::vector<std::size_t> OrdineArchivio::Ordina(const std::vector<VoceArchivio> &voci) const
{
    std::vector<std::size_t> ordine(voci.size());
    std::iota(ordine.begin(), ordine.end(), std::size_t{0});

    // The usual archive holds captions of capitals only: their keys, one after the other in
    // one buffer, sort them byte by byte, and the collation settles the different captions
    // whose keys are equal.
    std::string chiavi;
    chiavi.reserve(voci.size() * 24);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> posizioni(voci.size());
    bool semplici = true;
    for (std::size_t i = 0; i < voci.size() && semplici; ++i) {
        const std::size_t inizio = chiavi.size();
        semplici = AggiungiChiavePrimaria(voci[i].Cognome(), chiavi);
        chiavi += "  ";
        semplici = semplici && AggiungiChiavePrimaria(voci[i].Nome(), chiavi);
        posizioni[i] = {static_cast<std::uint32_t>(inizio),
                        static_cast<std::uint32_t>(chiavi.size() - inizio)};
    }
    if (semplici) {
        auto chiave = [&](std::size_t i) {
            return std::string_view(chiavi).substr(posizioni[i].first, posizioni[i].second);
        };
        std::stable_sort(ordine.begin(), ordine.end(), [&](std::size_t x, std::size_t y) {
            const int esito = chiave(x).compare(chiave(y));
            if (esito != 0)
                return esito < 0;
            // Surname and first name stored alike: the same caption.
            constexpr std::size_t Nominativo = LarghezzaCognome + LarghezzaNome;
            if (voci[x].Dati().substr(0, Nominativo) == voci[y].Dati().substr(0, Nominativo))
                return false;
            return Confronta(voci[x].Didascalia(), voci[y].Didascalia()) < 0;
        });
        return ordine;
    }
    chiavi = {};
    posizioni = {};
    chiavi = {};

    const CollatoreItaliano &collatore = Collatore();
    std::vector<std::string> chiaviCollazione;
    chiaviCollazione.reserve(voci.size());
    for (const VoceArchivio &v : voci)
        chiaviCollazione.push_back(collatore.Chiave(TestoDaConfrontare(v.Didascalia())));
    std::stable_sort(ordine.begin(), ordine.end(), [&](std::size_t x, std::size_t y) {
        const int esito = chiaviCollazione[x].compare(chiaviCollazione[y]);
        if (esito != 0)
            return esito < 0;
        return voci[x].Didascalia() < voci[y].Didascalia();
    });
    return ordine;
}
