// The parser of colour texts on any text: a colour it reads is written back to a text that
// reads as the same colour.

#include "Fuzz.h"

#include "Colori.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n)
{
    const QString testo =
        QString::fromUtf8(reinterpret_cast<const char *>(dati), static_cast<qsizetype>(n));
    const std::optional<TColore> colore = ColoreDaTesto(testo);
    if (colore) {
        const QString scritto = TestoDaColore(*colore);
        VERIFICA(ColoreDaTesto(scritto) == colore);
    }
    for (Impostazione quale :
         {Impostazione::CFColor, Impostazione::AltriDatiColor, Impostazione::UserTextColor})
        (void)ColoreImpostazione(quale, testo);
    return 0;
}
