#include "FileDati.h"

#include "Cifrario.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ChiudiFile
{
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, ChiudiFile>;

bool UgualiSenzaMaiuscole(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y))
            return false;
    }
    return true;
}

std::string Motivo(int errore)
{
    if (errore == ENOENT)
        return "file inesistente";
    if (errore == EACCES)
        return "accesso negato";
    if (errore == EISDIR)
        return "il percorso indica una cartella";
    if (errore == ENOSPC || errore == EDQUOT)
        return "spazio su disco esaurito";
    if (errore == EFBIG)
        return "il file supera la dimensione consentita";
    if (errore == EROFS)
        return "il disco è in sola lettura";
    return std::strerror(errore);
}

ErroreFile Errore(const std::string &file, int errore, bool scrittura = false)
{
    ErroreFile e{file, Motivo(errore)};
    e.scrittura = scrittura;
    return e;
}

File Apri(const std::string &percorso, const char *modo)
{
    std::error_code ec;
    if (fs::is_directory(percorso, ec)) {
        errno = EISDIR;
        return nullptr;
    }
    return File(std::fopen(percorso.c_str(), modo));
}

// The file that a write to `percorso` really changes: a symbolic link is followed, so that
// the link stays a link and the file it names receives the new content.
fs::path FileReale(const std::string &percorso)
{
    fs::path p(percorso);
    std::error_code ec;
    for (int i = 0; i < 40 && fs::is_symlink(p, ec); ++i) {
        const fs::path verso = fs::read_symlink(p, ec);
        if (ec)
            break;
        p = verso.is_absolute() ? verso : p.parent_path() / verso;
    }
    return p;
}

// A new temporary file beside `destinazione`, named into `nome`. The name is one that did
// not exist before, so that no file of the user's is overwritten or removed on the way.
File CreaTemporaneo(const std::string &destinazione, std::string &nome)
{
    for (int i = 0; i < 1000; ++i) {
        nome = destinazione + ".tmp" + (i == 0 ? std::string() : std::to_string(i));
        File f(std::fopen(nome.c_str(), "wbx"));
        if (f || errno != EEXIST)
            return f;
    }
    return nullptr;
}

} // namespace

ErroreFile ErroreSistema(const std::string &file, int errore, bool scrittura)
{
    return Errore(file, errore, scrittura);
}

std::string ErroreFile::Messaggio() const
{
    return std::string(scrittura ? "Impossibile scrivere il file \""
                                 : "Impossibile leggere il file \"") +
           file + "\": " + motivo;
}

std::string TrovaFile(const std::string &cartella, std::string_view nome)
{
    fs::path base(cartella);
    std::error_code ec;
    fs::path esatto = base / fs::path(std::string(nome));
    if (fs::exists(esatto, ec))
        return esatto.string();
    for (const auto &voce : fs::directory_iterator(base.empty() ? fs::path(".") : base, ec)) {
        if (UgualiSenzaMaiuscole(voce.path().filename().string(), nome))
            return voce.path().string();
    }
    return esatto.string();
}

EsitoFile LeggiFileTabella(const std::string &percorso, std::size_t lunghezzaDati,
                           const std::function<void(int riga, std::string_view dati)> &consegna)
{
    File f = Apri(percorso, "rb");
    if (!f)
        return Errore(percorso, errno);

    const std::size_t record = lunghezzaDati + 2;
    const std::size_t blocco = record * 100;
    std::vector<char> buffer(blocco);
    std::string dati(lunghezzaDati, ' ');
    int riga = 0;
    for (;;) {
        const std::size_t letti = std::fread(buffer.data(), 1, blocco, f.get());
        if (letti < blocco && std::ferror(f.get()))
            return Errore(percorso, errno ? errno : EIO);
        for (std::size_t s = 0; s + 1 < letti; s += record) {
            // A trailing fragment shorter than the data characters is not a record.
            if (s + lunghezzaDati > letti)
                break;
            dati.assign(buffer.data() + s, lunghezzaDati);
            DecriptaInPosto(dati.data(), lunghezzaDati);
            consegna(riga++, dati);
        }
        if (letti != blocco)
            break;
    }
    return std::nullopt;
}

EsitoFile LeggiRecordStorico(const std::string &percorso, int riga, std::string &dati)
{
    dati.clear();
    File f = Apri(percorso, "rb");
    if (!f)
        return Errore(percorso, errno);
    if (riga < 0)
        return std::nullopt;
    if (std::fseek(f.get(), static_cast<long>(riga) * static_cast<long>(RecordStorico), SEEK_SET) !=
        0)
        return Errore(percorso, errno);
    char buffer[RecordStorico];
    const std::size_t letti = std::fread(buffer, 1, RecordStorico, f.get());
    if (letti < RecordStorico && std::ferror(f.get()))
        return Errore(percorso, errno ? errno : EIO);
    if (letti < DatiStorico)
        return std::nullopt;
    dati.assign(buffer, DatiStorico);
    DecriptaInPosto(dati.data(), DatiStorico);
    return std::nullopt;
}

EsitoFile ConvertiFile(const std::string &sorgente, const std::string &destinazione,
                       std::size_t blocco, Direzione direzione)
{
    if (blocco == 0)
        return ErroreFile{sorgente, "lunghezza di blocco nulla"};
    File in = Apri(sorgente, "rb");
    if (!in)
        return Errore(sorgente, errno);

    // Only a plain file is rewritten (through a temporary copy renamed over it); a
    // directory, device or pipe of that name is left as it is.
    const fs::path reale = FileReale(destinazione);
    std::error_code ec;
    const fs::file_status stato = fs::status(reale, ec);
    if (fs::is_directory(stato))
        return Errore(destinazione, EISDIR, true);
    if (fs::exists(stato) && !fs::is_regular_file(stato))
        return ErroreFile{destinazione, "il percorso non indica un file ordinario", true};

    std::string temporaneo;
    File out = CreaTemporaneo(reale.string(), temporaneo);
    if (!out)
        return Errore(destinazione, errno, true);
    // A file that is replaced keeps its permissions.
    if (fs::exists(stato))
        fs::permissions(temporaneo, stato.permissions(), ec);

    std::vector<char> buffer(blocco);
    auto fallito = [&](ErroreFile e) -> EsitoFile {
        out.reset();
        std::error_code ec;
        fs::remove(temporaneo, ec);
        return e;
    };
    for (;;) {
        const std::size_t letti = std::fread(buffer.data(), 1, blocco, in.get());
        if (letti < blocco && std::ferror(in.get()))
            return fallito(Errore(sorgente, errno ? errno : EIO));
        if (letti == 0)
            break;
        if (direzione == Direzione::Cripta)
            CriptaInPosto(buffer.data(), letti);
        else
            DecriptaInPosto(buffer.data(), letti);
        if (std::fwrite(buffer.data(), 1, letti, out.get()) != letti)
            return fallito(Errore(destinazione, errno ? errno : EIO, true));
    }
    if (std::fflush(out.get()) != 0)
        return fallito(Errore(destinazione, errno ? errno : EIO, true));
    if (std::fclose(out.release()) != 0)
        return fallito(Errore(destinazione, errno ? errno : EIO, true));
    fs::rename(temporaneo, reale, ec);
    if (ec) {
        const int errore = ec.value();
        fs::remove(temporaneo, ec);
        return Errore(destinazione, errore, true);
    }
    return std::nullopt;
}
