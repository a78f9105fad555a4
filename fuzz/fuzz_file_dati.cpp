// The readers of the three data files and the loading of the tables, on any file content.
// The first byte chooses what the rest is: the municipality file, the aggregation file,
// the history file (read as a periods file too), or the manifest of a small sound data folder.

#include "Fuzz.h"

#include <fstream>

#include "Cifrario.h"
#include "FileDati.h"
#include "PeriodiLocalita.h"
#include "VerificaDati.h"

namespace {

// A data folder of one municipality, its history record and no aggregation, made once.
const std::string &CartellaDiProva()
{
    static const CartellaDiLavoro lavoro;
    static const std::string cartella = [] {
        auto scrivi = [&](std::string_view nome, std::string_view contenuto) {
            VERIFICA(!ScriviFileIntero(lavoro.File(nome), contenuto));
        };
        std::string comune = "ROMA";
        comune.resize(34, ' ');
        scrivi(FileComuni, CriptaRecord(comune + "RMH501 \r\n"));
        scrivi(FileStorico, CriptaRecord(std::string(40, ' ') + "\r\n"));
        scrivi(FileAggregazioni, "");
        scrivi(FilePeriodi, "");
        return lavoro.Percorso();
    }();
    return cartella;
}

void Comuni(const std::string &percorso)
{
    TabellaComuni tabella;
    const EsitoFile errore = tabella.Carica(percorso);
    VERIFICA(!errore);
    // Every row of a table of the builder's canonical shape, the only one a manifest vouches
    // for, is found again by its place code (in a folder from elsewhere, loaded row by row,
    // codes that differ only in letter case may hide each other, as the lookup stops at the
    // first entry whose first character differs).
    const bool sana = !ControllaRecord(tabella, percorso);
    for (int riga = 0; riga < tabella.Righe(); ++riga) {
        const auto trovate = tabella.CercaPerSigla(tabella.Riga(riga).Sigla());
        if (sana)
            VERIFICA(!trovate.empty());
        for (const VoceIndiceSigla &v : trovate)
            VERIFICA(tabella.Riga(v.riga).Sigla() == tabella.Riga(riga).Sigla());
        // The first-letter index points at a row of that letter (the last run of it, when
        // the runs of a damaged file are not contiguous).
        const char iniziale = tabella.Riga(riga).dati[0];
        if (iniziale >= 'A' && iniziale <= 'Z')
            VERIFICA(tabella.Riga(tabella.InizioLettera(iniziale)).dati[0] == iniziale);
    }
    tabella.SelezionaLocalita("ROMA", "RM");
}

void Aggregazioni(const std::string &percorso)
{
    TabellaAggregazioni tabella;
    VERIFICA(!tabella.Carica(percorso));
    for (int riga = 0; riga < tabella.Righe(); ++riga)
        VERIFICA(tabella.Riga(riga).riga == riga);
    (void)ControllaRecord(tabella, percorso);
}

// The same bytes as a periods file: every era kept is two days in order, found again by its
// place code.
void Periodi(const std::string &percorso)
{
    TabellaPeriodi tabella;
    (void)tabella.Carica(percorso);
    for (const EpocaSigla &e : tabella.Tutte()) {
        VERIFICA(GiornoValido(e.dal) && GiornoValido(e.al) && e.dal <= e.al);
        bool trovata = false;
        for (const EpocaSigla &f : tabella.Epoche(e.Sigla()))
            trovata = trovata || &f == &e;
        VERIFICA(trovata);
    }
}

void Storico(const std::string &percorso, std::size_t lunghezza)
{
    const int righe = static_cast<int>(lunghezza / RecordStorico) + 2;
    std::string dati;
    for (int riga = -1; riga < righe; ++riga) {
        VERIFICA(!LeggiRecordStorico(percorso, riga, dati));
        VERIFICA(dati.empty() || dati.size() == DatiStorico);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dati, std::size_t n)
{
    if (n == 0)
        return 0;
    const std::string_view resto(reinterpret_cast<const char *>(dati) + 1, n - 1);
    switch (dati[0] % 4) {
    case 3: {
        const std::string manifesto = CartellaDiProva() + "/" + std::string(FileManifesto);
        {
            // Written plainly: a synced replacement would dominate every run.
            std::ofstream out(manifesto, std::ios::binary | std::ios::trunc);
            out.write(resto.data(), static_cast<std::streamsize>(resto.size()));
        }
        const EsitoFile esito = VerificaManifesto(CartellaDiProva());
        // Only the manifest the builder writes vouches for the folder.
        std::string buono;
        VERIFICA(!TestoManifesto(CartellaDiProva(), buono));
        if (resto == buono)
            VERIFICA(!esito);
        TabelleLocalita tabelle;
        (void)tabelle.Carica(CartellaDiProva());
        return 0;
    }
    default:
        break;
    }
    const int fd = FileInMemoria(resto);
    const std::string percorso = PercorsoDescrittore(fd);
    switch (dati[0] % 4) {
    case 0:
        Comuni(percorso);
        break;
    case 1:
        Aggregazioni(percorso);
        break;
    default:
        Storico(percorso, resto.size());
        Periodi(percorso);
        break;
    }
    ::close(fd);
    return 0;
}
