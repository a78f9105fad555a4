/*
 * Checksums the data files with CRC-32C, using the processor's instruction where it has one and
 * eight lookup tables otherwise. It writes a manifest listing each file of FileDelManifesto with
 * its size, record count and checksum, plus optional origin lines. It also checks a folder against
 * that manifest. RigheManifesto is the one reader of the manifest's lines, for both the check and
 * LeggiOrigineDati; the origin lines are told apart from file entries before an entry is parsed.
 * The remaining functions check loaded tables row by row: valid place codes and change flags, no
 * control characters, and a file length made of whole records.
 */
#include "VerificaDati.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include <sys/stat.h>

#if defined(__x86_64__)
#include <cpuid.h>
#include <nmmintrin.h>
#if __has_include(<sys/platform/x86.h>)
// The C library's header is written for C: its boolean type is the one word C++ lacks.
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif
#endif

#include "PeriodiLocalita.h"
#include "TabellaLocalita.h"

namespace {

// CRC-32C (Castagnoli), reflected: the processor computes it directly where it can.
constexpr std::uint32_t Polinomio = 0x82F63B78u;

// Eight tables, so that the sum advances eight bytes per step where the processor has no
// instruction for it.
constexpr std::array<std::array<std::uint32_t, 256>, 8> TabelleCrc()
{
    // t[0] is the byte-at-a-time table of the reflected polynomial; t[k][i] is the sum of byte i
    // followed by k zero bytes, so a byte k places before the end of an eight-byte step is looked
    // up in t[k].
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        // Each of the eight shifts drops one bit, xoring in the polynomial when the bit shifted
        // out was set.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ Polinomio : c >> 1;
        t[0][i] = c;
    }
    // Row k is row k-1 carried over one more zero byte.
    for (std::size_t i = 0; i < 256; ++i) {
        for (std::size_t k = 1; k < 8; ++k)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
    return t;
}

// Built when compiling, since TabelleCrc is constexpr.
constexpr auto Tabelle = TabelleCrc();

struct FileVerificato
{
    std::string_view nome;
    std::size_t record;
};

// The files a manifest must list, in the order they are written and checked; the record size gives
// the count column as size divided by record size.
constexpr FileVerificato FileDelManifesto[] = {
    {FileComuni, RecordComune},
    {FileStorico, RecordStorico},
    {FileAggregazioni, RecordAggregazione},
    {FilePeriodi, RecordPeriodo},
};

// An upper-case letter and three digits: "A123" passes, while "a123" and "A12" do not.
bool SiglaValida(std::string_view sigla)
{
    if (sigla.size() != 4 || sigla[0] < 'A' || sigla[0] > 'Z')
        return false;
    for (std::size_t i = 1; i < 4; ++i) {
        if (sigla[i] < '0' || sigla[i] > '9')
            return false;
    }
    return true;
}

bool VariazioneValida(char flag)
{
    // A blank means the row records no change.
    return flag == ' ' || flag == 'O' || flag == 'V' || flag == 'A' || flag == 'P';
}

// Bytes below 0x20 and from 0x7F up become '?', so an error message shows only printable ASCII;
// Windows-1252 accented letters are shown as '?' too.
std::string Visibile(std::string_view testo)
{
    std::string v;
    for (char c : testo) {
        const auto u = static_cast<unsigned char>(c);
        v += (u < 0x20 || u >= 0x7F) ? '?' : c;
    }
    return v;
}

ErroreFile Danneggiato(const std::string &percorso, const std::string &cosa)
{
    return ErroreFile{percorso, "file danneggiato: " + cosa};
}

// The shape of the municipality part of a record (the first 41 characters).
std::string DifettoComune(std::string_view sigla, char flag)
{
    // The code is checked first, so a row with both faults reports its code.
    if (!SiglaValida(sigla))
        return "codice del luogo \"" + Visibile(sigla) + "\" non valido";
    if (!VariazioneValida(flag))
        return "segno di variazione \"" + Visibile({&flag, 1}) + "\" non valido";
    return {};
}

ErroreFile RigaErrata(const std::string &percorso, int riga, const std::string &difetto)
{
    // Rows are counted from zero here and from one in the message.
    return Danneggiato(percorso, "la riga " + std::to_string(riga + 1) + " ha " + difetto);
}

struct VoceManifesto
{
    std::string nome;
    std::uintmax_t dimensione = 0;
    std::uintmax_t record = 0;
    std::uint32_t crc = 0;
};

// Exactly four whitespace-separated fields, the last eight hex digits; a fifth field makes the
// line unreadable.
bool LeggiVoce(const std::string &riga, VoceManifesto &voce)
{
    std::istringstream in(riga);
    std::string dimensione, record, crc;
    if (!(in >> voce.nome >> dimensione >> record >> crc) || crc.size() != 8)
        return false;
    std::string resto;
    if (in >> resto)
        return false;
    // Whole numbers of plain digits only: a sign ("-1" read as a huge size) makes the line
    // malformed.
    auto numero = [](const std::string &testo, auto &valore, int base) {
        const auto [fine, errore] =
            std::from_chars(testo.data(), testo.data() + testo.size(), valore, base);
        return !testo.empty() && testo[0] != '-' && testo[0] != '+' && errore == std::errc() &&
               fine == testo.data() + testo.size();
    };
    return numero(dimensione, voce.dimensione, 10) && numero(record, voce.record, 10) &&
           numero(crc, voce.crc, 16);
}

constexpr std::string_view ChiaveAggiornatiAl = "aggiornati_al";
constexpr std::string_view ChiaveComuniAttivi = "comuni_attivi";

// Only the shape is checked: digits at eight places and dashes at indexes 4 and 7.
bool DataIso(std::string_view t)
{
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (t[i] < '0' || t[i] > '9')
            return false;
    }
    return true;
}

// A line of the origin of the data, taken into `origine`; false for any other line.
bool LeggiRigaOrigine(const std::string &riga, OrigineDati &origine)
{
    std::istringstream in(riga);
    std::string chiave, valore, resto;
    // Exactly two fields, a key and a value.
    if (!(in >> chiave >> valore) || (in >> resto))
        return false;
    if (chiave == ChiaveAggiornatiAl && DataIso(valore)) {
        origine.aggiornatiAl = valore;
        return true;
    }
    int numero = 0;
    const auto [fine, errore] =
        std::from_chars(valore.data(), valore.data() + valore.size(), numero);
    // from_chars for int accepts a minus sign, so the numero >= 0 test is what rejects a negative
    // count.
    if (chiave == ChiaveComuniAttivi && errore == std::errc() &&
        fine == valore.data() + valore.size() && numero >= 0) {
        origine.comuniAttivi = numero;
        return true;
    }
    // False lets VerificaManifesto try the line as a file entry.
    return false;
}

} // namespace

namespace {

// Works on the inverted register that Crc32c passes in. Each step xors the first four bytes into
// the register in little-endian order and folds all eight bytes through the table for their
// distance from the step's end: p[0] uses Tabelle[7], p[7] uses Tabelle[0].
std::uint32_t Crc32cTabelle(const unsigned char *p, std::size_t n, std::uint32_t crc)
{
    while (n >= 8) {
        const std::uint32_t a = crc ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                       std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
        crc = Tabelle[7][a & 0xFF] ^ Tabelle[6][(a >> 8) & 0xFF] ^ Tabelle[5][(a >> 16) & 0xFF] ^
              Tabelle[4][a >> 24] ^ Tabelle[3][p[4]] ^ Tabelle[2][p[5]] ^ Tabelle[1][p[6]] ^
              Tabelle[0][p[7]];
        p += 8;
        n -= 8;
    }
    // The last zero to seven bytes go one at a time.
    while (n-- > 0)
        crc = (crc >> 8) ^ Tabelle[0][(crc ^ *p++) & 0xFF];
    return crc;
}

#if defined(__x86_64__)
// One 64-bit instruction per eight bytes, loaded with memcpy so any alignment will do; the
// register's upper 32 bits stay zero, so the narrowing cast loses nothing.
__attribute__((target("sse4.2"))) std::uint32_t Crc32cSerie(const unsigned char *p, std::size_t n,
                                                            std::uint32_t crc)
{
    std::uint64_t c = crc;
    while (n >= 8) {
        std::uint64_t parola;
        std::memcpy(&parola, p, sizeof parola);
        c = _mm_crc32_u64(c, parola);
        p += 8;
        n -= 8;
    }
    auto c32 = static_cast<std::uint32_t>(c);
    while (n-- > 0)
        c32 = _mm_crc32_u8(c32, *p++);
    return c32;
}

// The instruction gives one sum every few cycles but accepts a new one every cycle: three
// stretches of a long text are summed side by side and joined. Joining needs the sum of a
// stretch carried over `Tratto` more bytes, a linear map of its 32 bits, kept as four
// tables of its values for each byte.
constexpr std::size_t Tratto = 4096;

// Carrying a sum over a stretch is linear over xor, so the carried value is the xor of the carried
// values of its four bytes.
struct Avanzamento
{
    std::array<std::array<std::uint32_t, 256>, 4> t{};

    std::uint32_t operator()(std::uint32_t crc) const
    {
        return t[0][crc & 0xFF] ^ t[1][(crc >> 8) & 0xFF] ^ t[2][(crc >> 16) & 0xFF] ^
               t[3][crc >> 24];
    }
};

// Built once, on first use, as a static local. base[bit] is a register holding only that bit,
// carried over Tratto zero bytes without inversion; by linearity, entry b of table k is the xor of
// the bases of b's set bits at byte k. For example, b = 5 at k = 0 gives base[0] ^ base[2].
__attribute__((target("sse4.2"))) const Avanzamento &AvanzaTratto()
{
    static const Avanzamento avanzamento = [] {
        static const unsigned char zeri[Tratto] = {};
        std::uint32_t base[32];
        for (int bit = 0; bit < 32; ++bit)
            base[bit] = Crc32cSerie(zeri, Tratto, std::uint32_t{1} << bit);
        Avanzamento a;
        for (int k = 0; k < 4; ++k) {
            for (std::uint32_t b = 0; b < 256; ++b) {
                std::uint32_t v = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    if (b >> bit & 1)
                        v ^= base[8 * k + bit];
                }
                a.t[static_cast<std::size_t>(k)][b] = v;
            }
        }
        return a;
    }();
    return avanzamento;
}

// From 3 * Tratto bytes on, each round sums three consecutive stretches with registers a (from
// crc), b and c (both from zero). a carried over the second stretch, xored with b, is the register
// after two stretches; carried again and xored with c, it is the register after three. A remainder
// shorter than three stretches goes through Crc32cSerie.
__attribute__((target("sse4.2"))) std::uint32_t Crc32cIstruzione(const unsigned char *p,
                                                                 std::size_t n, std::uint32_t crc)
{
    if (n >= 3 * Tratto) {
        const Avanzamento &avanza = AvanzaTratto();
        do {
            std::uint64_t a = crc, b = 0, c = 0;
            for (std::size_t i = 0; i < Tratto; i += 8) {
                std::uint64_t x, y, z;
                std::memcpy(&x, p + i, 8);
                std::memcpy(&y, p + Tratto + i, 8);
                std::memcpy(&z, p + 2 * Tratto + i, 8);
                a = _mm_crc32_u64(a, x);
                b = _mm_crc32_u64(b, y);
                c = _mm_crc32_u64(c, z);
            }
            // The sum of the register over a stretch is its value carried over the stretch
            // plus the stretch's own sum from zero.
            crc = avanza(avanza(static_cast<std::uint32_t>(a)) ^ static_cast<std::uint32_t>(b)) ^
                  static_cast<std::uint32_t>(c);
            p += 3 * Tratto;
            n -= 3 * Tratto;
        } while (n >= 3 * Tratto);
    }
    return Crc32cSerie(p, n, crc);
}
#endif

} // namespace

// The register is inverted on the way in and out, as CRC-32C requires. Passing a previous result
// as crc continues the sum, because the inversion undoes the earlier final one, so block-by-block
// sums equal the sum of the whole text.
std::uint32_t Crc32c(std::string_view dati, std::uint32_t crc)
{
    const auto *p = reinterpret_cast<const unsigned char *>(dati.data());
#if defined(__x86_64__)
    // Asked of the processor the first time a sum is taken, not at every start of a
    // program that links this (the compiler's own check runs when a program starts).
    static const bool istruzione = [] {
#if __has_include(<sys/platform/x86.h>)
        // What the C library learnt of the processor at start-up: asking the processor again
        // costs a trip through the hypervisor on a virtual machine.
        return CPU_FEATURE_ACTIVE(SSE4_2);
#else
        unsigned a = 0, b = 0, c = 0, d = 0;
        return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_SSE4_2) != 0;
#endif
    }();
    // Both paths give the same value; only the speed differs.
    if (istruzione)
        return ~Crc32cIstruzione(p, dati.size(), ~crc);
#endif
    return ~Crc32cTabelle(p, dati.size(), ~crc);
}

namespace {

// The size and CRC-32C of a file, read block by block.
EsitoFile Somma(const std::string &percorso, std::uintmax_t &dimensione, std::uint32_t &crc)
{
    // Starting from zero and chaining Crc32c over the blocks gives the checksum of the whole file.
    dimensione = 0;
    crc = 0;
    return LeggiFileABlocchi(percorso, [&](std::string_view blocco) {
        dimensione += blocco.size();
        crc = Crc32c(blocco, crc);
    });
}

bool StessoNome(std::string_view a, std::string_view b)
{
    // ASCII-only case folding, so manifest names match in any letter case.
    auto maiuscola = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return maiuscola(x) == maiuscola(y);
           });
}

} // namespace

// Stops at the first file that cannot be summed, leaving testo partly written. The count column is
// a whole division, so a 1000-byte file of 43-byte records lists 23. Origin lines appear only when
// they are set: a non-empty date, and a count of zero or more.
EsitoFile TestoManifesto(const std::string &cartella, std::string &testo,
                         const OrigineDati &origine)
{
    testo = "# Dati delle localita': nome, dimensione, record, CRC-32C\n";
    for (const FileVerificato &f : FileDelManifesto) {
        std::uintmax_t dimensione;
        std::uint32_t somma;
        if (auto errore = Somma(TrovaFile(cartella, f.nome), dimensione, somma))
            return errore;
        char crc[9];
        // Eight lower-case hex digits, the width LeggiVoce requires.
        std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(somma));
        testo += std::string(f.nome) + ' ' + std::to_string(dimensione) + ' ' +
                 std::to_string(dimensione / f.record) + ' ' + crc + '\n';
    }
    if (!origine.aggiornatiAl.empty())
        testo += std::string(ChiaveAggiornatiAl) + ' ' + origine.aggiornatiAl + '\n';
    if (origine.comuniAttivi >= 0)
        testo +=
            std::string(ChiaveComuniAttivi) + ' ' + std::to_string(origine.comuniAttivi) + '\n';
    return std::nullopt;
}

EsitoFile ScriviManifesto(const std::string &cartella, const OrigineDati &origine)
{
    std::string testo;
    if (auto errore = TestoManifesto(cartella, testo, origine))
        return errore;
    return ScriviFileIntero(TrovaFile(cartella, FileManifesto), testo);
}

bool FileAssente(const std::string &percorso)
{
    struct stat st;
    // lstat does not follow links, so a broken link counts as present; only ENOENT means absent,
    // and any other failure counts as present.
    return ::lstat(percorso.c_str(), &st) != 0 && errno == ENOENT;
}

namespace {

// The lines of the manifest of `cartella`, its comments left out. `presente` is false, and
// there is no error, when there is no manifest at all (not even a broken link by that name):
// a folder from elsewhere.
EsitoFile RigheManifesto(const std::string &cartella, std::string &percorso,
                         std::vector<std::string> &righe, bool &presente)
{
    percorso = TrovaFile(cartella, FileManifesto);
    righe.clear();
    presente = !FileAssente(percorso);
    if (!presente)
        return std::nullopt;
    std::string testo;
    if (auto errore = LeggiFileIntero(percorso, testo))
        return errore;
    std::istringstream in(testo);
    std::string riga;
    while (std::getline(in, riga)) {
        // Empty lines and lines starting with '#' are left out.
        if (!riga.empty() && riga[0] != '#')
            righe.push_back(std::move(riga));
    }
    return std::nullopt;
}

} // namespace

// A folder with no manifest passes. Lines that are not origin lines must be file entries, or the
// manifest is damaged. Each listed file is then checked for size, record count and checksum, in
// that order, and the first mismatch is returned naming that data file. Manifest entries for other
// names are ignored.
EsitoFile VerificaManifesto(const std::string &cartella, std::span<const ContenutoLetto> letti)
{
    std::string percorso;
    std::vector<std::string> righe;
    bool presente = false;
    if (auto errore = RigheManifesto(cartella, percorso, righe, presente))
        return errore;
    if (!presente)
        return std::nullopt;
    std::vector<VoceManifesto> voci;
    for (const std::string &riga : righe) {
        OrigineDati origine;
        if (LeggiRigaOrigine(riga, origine))
            continue;
        VoceManifesto voce;
        if (!LeggiVoce(riga, voce))
            return Danneggiato(percorso, "riga del manifesto illeggibile");
        voci.push_back(std::move(voce));
    }
    for (const FileVerificato &f : FileDelManifesto) {
        const VoceManifesto *voce = nullptr;
        for (const VoceManifesto &v : voci) {
            // No break, so when a name appears twice the last entry wins.
            if (StessoNome(v.nome, f.nome))
                voce = &v;
        }
        if (!voce)
            return Danneggiato(percorso, "il manifesto non elenca " + std::string(f.nome));
        const std::string file = TrovaFile(cartella, f.nome);
        std::uintmax_t dimensione;
        std::uint32_t crc;
        const auto letto = std::find_if(letti.begin(), letti.end(),
                                        [&](const ContenutoLetto &l) { return l.nome == f.nome; });
        // Contents the caller already read are summed from memory, matched by exact name, so the
        // checksum covers the very bytes that were decoded and the file is not read twice.
        if (letto != letti.end()) {
            dimensione = letto->contenuto.size();
            crc = Crc32c(letto->contenuto);
        } else if (auto errore = Somma(file, dimensione, crc)) {
            return errore;
        }
        if (dimensione != voce->dimensione)
            return Danneggiato(file, "contiene " + std::to_string(dimensione) + " byte invece di " +
                                         std::to_string(voce->dimensione));
        // Once the sizes agree, this fails only when the manifest's count does not follow from its
        // own size.
        if (dimensione / f.record != voce->record)
            return Danneggiato(file, "il numero di record non corrisponde al manifesto");
        if (crc != voce->crc)
            return Danneggiato(file, "il contenuto non corrisponde al manifesto");
    }
    return std::nullopt;
}

EsitoFile ControllaRecord(const TabellaComuni &comuni, const std::string &percorso)
{
    for (int riga = 0; riga < comuni.Righe(); ++riga) {
        const RigaComune &r = comuni.Riga(riga);
        // The quick test passes good rows; DifettoComune builds a message only for a row that
        // fails it.
        if (SiglaValida(r.Sigla()) && VariazioneValida(r.Variazione()))
            continue;
        const std::string difetto = DifettoComune(r.Sigla(), r.Variazione());
        if (!difetto.empty())
            return RigaErrata(percorso, riga, difetto);
    }
    return std::nullopt;
}

EsitoFile ControllaRecord(const TabellaAggregazioni &aggregazioni, const std::string &percorso)
{
    for (int riga = 0; riga < aggregazioni.Righe(); ++riga) {
        const RigaAggregazione &r = aggregazioni.Riga(riga);
        std::string difetto = DifettoComune(r.Sigla(), r.Variazione());
        // The receiving code is checked only when the municipality part is sound, so each row
        // gives one message.
        if (difetto.empty() && !SiglaValida(r.SiglaRicevente()))
            difetto =
                "codice del luogo ricevente \"" + Visibile(r.SiglaRicevente()) + "\" non valido";
        if (!difetto.empty())
            return RigaErrata(percorso, riga, difetto);
    }
    return std::nullopt;
}

namespace {

// The first row whose data characters hold a control character; -1 when none.
template <typename Tabella> int RigaConControlli(const Tabella &tabella)
{
    for (int riga = 0; riga < tabella.Righe(); ++riga) {
        for (char c : tabella.Riga(riga).dati) {
            const auto u = static_cast<unsigned char>(c);
            // Bytes 0x00-0x1F and 0x7F count as control characters; bytes above 0x7F pass as
            // Windows-1252 text. Only the data characters are scanned, not the line ends.
            if (u < 0x20 || u == 0x7F)
                return riga;
        }
    }
    return -1;
}

template <typename Tabella>
EsitoFile Integrita(const Tabella &tabella, const std::string &percorso, std::size_t record,
                    std::size_t dati)
{
    // The length is checked first, so a file cut inside a record is reported before any row.
    if (auto errore = ControllaLunghezza(percorso, record, dati))
        return errore;
    const int riga = RigaConControlli(tabella);
    if (riga >= 0)
        return RigaErrata(percorso, riga, "caratteri di controllo");
    return std::nullopt;
}

} // namespace

// A file is whole records, possibly followed by one last record that lacks its line end. With
// 43-byte records of 41 data characters, 430 and 471 bytes pass, while 450 is damage.
EsitoFile ControllaLunghezza(const std::string &percorso, std::size_t record, std::size_t dati)
{
    struct stat st;
    // stat follows links; a directory or other non-regular file is not judged here.
    if (::stat(percorso.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt; // missing or no file: its reader says so when it is needed
    const auto resto = static_cast<std::size_t>(st.st_size) % record;
    if (resto != 0 && resto != dati)
        return Danneggiato(percorso, "la lunghezza non è un numero intero di record");
    return std::nullopt;
}

EsitoFile ControllaIntegrita(const TabellaComuni &comuni, const std::string &percorso)
{
    return Integrita(comuni, percorso, RecordComune, DatiComune);
}

EsitoFile ControllaIntegrita(const TabellaAggregazioni &aggregazioni, const std::string &percorso)
{
    return Integrita(aggregazioni, percorso, RecordAggregazione, DatiAggregazione);
}

EsitoFile LeggiOrigineDati(const std::string &cartella, OrigineDati &origine)
{
    // Reset first, so a missing manifest or a missing key leaves the defaults. Lines that are not
    // origin lines are ignored, and a repeated key keeps its last value; no data file is checked.
    origine = {};
    std::string percorso;
    std::vector<std::string> righe;
    bool presente = false;
    if (auto errore = RigheManifesto(cartella, percorso, righe, presente))
        return errore;
    for (const std::string &riga : righe)
        LeggiRigaOrigine(riga, origine);
    return std::nullopt;
}
