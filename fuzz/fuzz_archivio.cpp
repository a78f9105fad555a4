// The archive reader on any file content: the list read and the soundness report agree on
// the records and the fragment, and every legible person is stored back as it was read.

#include "Fuzz.h"

#include <fstream>

#include "Archivio.h"
#include "RecordArchivio.h"

namespace {

const std::string &FileArchivio()
{
    static const CartellaDiLavoro cartella;
    static const std::string file = cartella.File(NomeArchivio);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n)
{
    {
        std::ofstream out(FileArchivio(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(dati), static_cast<std::streamsize>(n));
    }
    Archivio archivio(FileArchivio());
    VERIFICA(!archivio.Leggi());
    StatoArchivio stato;
    VERIFICA(!archivio.Verifica(stato));
    VERIFICA(stato.record == archivio.Voci().size());
    VERIFICA(stato.frammento == archivio.Frammento());
    VERIFICA(stato.record * RecordArchivio + stato.frammento == n);
    for (const VoceArchivio &voce : archivio.Voci()) {
        (void)voce.Didascalia();
        VERIFICA(VoceArchivio::DaDati(voce.Dati()) == voce);
        if (voce.Leggibile())
            VERIFICA(VoceDaRecord(RecordDaVoce(voce)) == voce);
    }
    VERIFICA(!archivio.Cambiato());
    return 0;
}
