// The archive reader on any file content: the list read and the soundness report agree on
// the records and the fragment, and every legible person is stored back as it was read.
// Then a save on the same content: a file that is no archive is refused untouched, and a
// saved person lands right behind the whole records, the old bytes kept in the backup
// whenever a fragment was cut.

#include "Fuzz.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Archivio.h"
#include "RecordArchivio.h"

namespace {

const std::string &FileArchivio()
{
    static const CartellaDiLavoro cartella;
    static const std::string file = cartella.File(NomeArchivio);
    return file;
}

std::string Leggi(const std::string &percorso)
{
    std::ifstream in(percorso, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const VoceArchivio &Nuovo()
{
    static const VoceArchivio voce = VoceArchivio::DaPersona(
        {"NERI", "ANNA", "NRENNA80A41H501D", "F", "ROMA", "RM", "01/01/1980"});
    return voce;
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

    const std::string prima(reinterpret_cast<const char *>(dati), n);
    const std::string copia = BaseNomeArchivio(FileArchivio()) + ".BAK";
    std::filesystem::remove(copia);
    Archivio scrittore(FileArchivio());
    const EsitoSalvataggio esito = scrittore.Salva(Nuovo());
    const std::string dopo = Leggi(FileArchivio());
    switch (esito.tipo) {
    case EsitoSalvataggio::Tipo::Errore:
        VERIFICA(esito.errore && esito.errore->motivo == "il file non è un archivio di Velmora");
        VERIFICA(dopo == prima);
        VERIFICA(!std::filesystem::exists(copia));
        break;
    case EsitoSalvataggio::Tipo::Duplicato:
        VERIFICA(dopo == prima);
        break;
    case EsitoSalvataggio::Tipo::Salvato:
        VERIFICA(!esito.avviso);
        VERIFICA(dopo == prima.substr(0, stato.record * RecordArchivio) + RecordDaVoce(Nuovo()));
        VERIFICA(stato.frammento == 0 ? !std::filesystem::exists(copia) : Leggi(copia) == prima);
        break;
    }
    return 0;
}
