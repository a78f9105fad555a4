#include "CollatoreItaliano.h"

#include <algorithm>
#include <cstdint>

#include <dlfcn.h>

// Only the C interface of ICU, for its types and constants: the functions are looked up in
// the library once it is opened.
#define U_SHOW_CPLUSPLUS_API 0
#include <unicode/ucol.h>
#include <unicode/uvernum.h>

// ICU names its functions after its major version ("ucol_open_72"); the headers spell the
// name of each, and the library's file name carries the same number.
#define VELMORA_TESTO(x) #x
#define VELMORA_NOME(x) VELMORA_TESTO(x)

struct FunzioniIcu
{
    decltype(&ucol_open) apri = nullptr;
    decltype(&ucol_setAttribute) imposta = nullptr;
    decltype(&ucol_strcoll) confronta = nullptr;
    decltype(&ucol_getSortKey) chiave = nullptr;
    decltype(&ucol_close) chiudi = nullptr;
};

namespace {

// The library, opened once for the whole run; null when it cannot be opened.
const FunzioniIcu *Icu()
{
    static const FunzioniIcu *const icu = []() -> const FunzioniIcu * {
        void *libreria =
            ::dlopen("libicui18n.so." VELMORA_NOME(U_ICU_VERSION_MAJOR_NUM), RTLD_NOW | RTLD_LOCAL);
        if (!libreria)
            return nullptr;
        static FunzioniIcu f;
        f.apri = reinterpret_cast<decltype(f.apri)>(::dlsym(libreria, VELMORA_NOME(ucol_open)));
        f.imposta = reinterpret_cast<decltype(f.imposta)>(
            ::dlsym(libreria, VELMORA_NOME(ucol_setAttribute)));
        f.confronta =
            reinterpret_cast<decltype(f.confronta)>(::dlsym(libreria, VELMORA_NOME(ucol_strcoll)));
        f.chiave =
            reinterpret_cast<decltype(f.chiave)>(::dlsym(libreria, VELMORA_NOME(ucol_getSortKey)));
        f.chiudi =
            reinterpret_cast<decltype(f.chiudi)>(::dlsym(libreria, VELMORA_NOME(ucol_close)));
        if (!f.apri || !f.imposta || !f.confronta || !f.chiave || !f.chiudi)
            return nullptr;
        return &f;
    }();
    return icu;
}

const UChar *Unita(std::u16string_view testo)
{
    return reinterpret_cast<const UChar *>(testo.data());
}

} // namespace

CollatoreItaliano::CollatoreItaliano() : m_icu(Icu())
{
    if (!m_icu)
        return;
    UErrorCode stato = U_ZERO_ERROR;
    UCollator *collatore = m_icu->apri("it_IT", &stato);
    if (U_FAILURE(stato) || !collatore)
        return;
    // Each setting on its own: one that is refused leaves the others in force.
    const std::pair<UColAttribute, UColAttributeValue> impostazioni[] = {
        {UCOL_NORMALIZATION_MODE, UCOL_ON},
        {UCOL_STRENGTH, UCOL_SECONDARY},
        {UCOL_NUMERIC_COLLATION, UCOL_OFF},
        {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE},
    };
    for (const auto &[attributo, valore] : impostazioni) {
        stato = U_ZERO_ERROR;
        m_icu->imposta(collatore, attributo, valore, &stato);
    }
    m_collatore = collatore;
}

CollatoreItaliano::~CollatoreItaliano()
{
    if (m_collatore)
        m_icu->chiudi(static_cast<UCollator *>(m_collatore));
}

int CollatoreItaliano::Confronta(std::u16string_view a, std::u16string_view b) const
{
    if (a.empty())
        return b.empty() ? 0 : -1;
    if (b.empty())
        return 1;
    if (!m_collatore) {
        const int esito = a.compare(b);
        return (esito > 0) - (esito < 0);
    }
    return m_icu->confronta(static_cast<const UCollator *>(m_collatore), Unita(a),
                            static_cast<std::int32_t>(a.size()), Unita(b),
                            static_cast<std::int32_t>(b.size()));
}

std::string CollatoreItaliano::Chiave(std::u16string_view testo) const
{
    std::string chiave;
    if (!m_collatore) {
        // The units high byte first: the bytes then order as the units.
        for (const char16_t u : testo) {
            chiave += static_cast<char>(u >> 8);
            chiave += static_cast<char>(u & 0xFF);
        }
        return chiave;
    }
    const auto *collatore = static_cast<const UCollator *>(m_collatore);
    chiave.resize(16 + testo.size() * 2);
    for (;;) {
        const std::int32_t lunghezza =
            m_icu->chiave(collatore, Unita(testo), static_cast<std::int32_t>(testo.size()),
                          reinterpret_cast<std::uint8_t *>(chiave.data()),
                          static_cast<std::int32_t>(chiave.size()));
        if (lunghezza <= static_cast<std::int32_t>(chiave.size())) {
            // The key ends with a zero byte, which adds nothing to the order.
            chiave.resize(static_cast<std::size_t>(std::max(lunghezza - 1, 0)));
            return chiave;
        }
        chiave.resize(static_cast<std::size_t>(lunghezza));
    }
}
