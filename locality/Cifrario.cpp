#include "Cifrario.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Every key byte lies in -20..3: a printable Windows-1252 character (0x20 and above)
// shifted by such a byte can never land on 3 or 11, the stored forms of CR and LF, so
// no record of plain text can be corrupted by the line-end mapping.
constexpr std::array<signed char, 128> TabellaChiave = {
    -20, 1,   -19, -13, -1,  -6,  -9,  -7,  -11, -13, -2,  -5,  -3,  -4,  -1,  -9,  -17, -13, 0,
    -10, -11, 2,   -1,  -11, -1,  -15, -4,  -4,  -5,  -16, -8,  -5,  -20, -15, -12, -8,  -1,  -16,
    -6,  0,   3,   -5,  -7,  -6,  2,   0,   -5,  1,   -5,  -15, 2,   3,   -18, -15, -15, -1,  1,
    -5,  -17, -17, -3,  0,   -16, -18, -15, -19, -8,  -8,  2,   -13, -15, -13, -12, -10, -8,  2,
    -8,  -8,  -10, 3,   2,   -2,  -16, -3,  -12, -18, -17, -12, -19, -5,  -8,  -15, 0,   2,   -11,
    -3,  -19, -2,  -18, -7,  -1,  -18, -3,  -14, -1,  -18, -17, 0,   -1,  -19, -5,  -17, -10, -13,
    -6,  -14, -20, 3,   -13, -13, 0,   -8,  -11, -4,  -10, -12, 2,   2,
};

constexpr unsigned char StoredCR = 3;
constexpr unsigned char StoredLF = 11;

} // namespace

int ChiaveCifrario(std::size_t posizione)
{
    return TabellaChiave[posizione % TabellaChiave.size()];
}

void CriptaInPosto(char *dati, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(dati[i]);
        if (b == '\n')
            dati[i] = static_cast<char>(StoredLF);
        else if (b == '\r')
            dati[i] = static_cast<char>(StoredCR);
        else
            dati[i] = static_cast<char>(static_cast<unsigned char>(b + ChiaveCifrario(i)));
    }
}

void DecriptaInPosto(char *dati, std::size_t n)
{
    DecriptaVerso(dati, dati, n);
}

namespace {

// One stored byte back: a stored line end as it was, any other byte shifted back by its key.
inline unsigned char DecriptaByte(unsigned char b, signed char chiave)
{
    if (b == StoredCR)
        return '\r';
    if (b == StoredLF)
        return '\n';
    return static_cast<unsigned char>(b - chiave);
}

// Sixteen bytes at once: shifted back by their key bytes, the stored line ends put back.
using Vettore = unsigned char __attribute__((vector_size(16)));

inline void Decripta16(const unsigned char *in, unsigned char *out, const signed char *chiave)
{
    Vettore b, k;
    std::memcpy(&b, in, sizeof b);
    std::memcpy(&k, chiave, sizeof k);
    const Vettore spostato = b - k;
    const Vettore cr = b == StoredCR;
    const Vettore lf = b == StoredLF;
    const Vettore r = (spostato & ~(cr | lf)) | (cr & '\r') | (lf & '\n');
    std::memcpy(out, &r, sizeof r);
}

} // namespace

void DecriptaVerso(const char *da, char *verso, std::size_t n)
{
    for (std::size_t inizio = 0; inizio < n; inizio += TabellaChiave.size()) {
        const std::size_t quanti = std::min(TabellaChiave.size(), n - inizio);
        const auto *in = reinterpret_cast<const unsigned char *>(da + inizio);
        auto *out = reinterpret_cast<unsigned char *>(verso + inizio);
        std::size_t i = 0;
        for (; i + 16 <= quanti; i += 16)
            Decripta16(in + i, out + i, TabellaChiave.data() + i);
        if (i < quanti && quanti >= 16 && da != verso) {
            // The last sixteen bytes of the run once more, overlapping: each byte of the
            // source decrypts to the same value whichever step writes it.
            Decripta16(in + quanti - 16, out + quanti - 16, TabellaChiave.data() + quanti - 16);
            continue;
        }
        for (; i < quanti; ++i)
            out[i] = DecriptaByte(in[i], TabellaChiave[i]);
    }
}

void DecriptaRecordInPosto(char *dati, std::size_t n, std::size_t record)
{
    if (record == 0 || record > TabellaChiave.size()) {
        for (std::size_t inizio = 0; inizio < n; inizio += record == 0 ? n : record)
            DecriptaInPosto(dati + inizio, std::min(record == 0 ? n : record, n - inizio));
        return;
    }
    // The keys of sixteen records one after the other: every run of sixteen bytes of the
    // file then finds its keys together, sixteen bytes into this stream.
    signed char flusso[16 * 128];
    const std::size_t periodo = 16 * record;
    for (std::size_t j = 0; j < periodo; ++j)
        flusso[j] = TabellaChiave[j % record];
    auto *byte = reinterpret_cast<unsigned char *>(dati);
    std::size_t i = 0;
    for (std::size_t fase = 0; i + 16 <= n; i += 16) {
        Decripta16(byte + i, byte + i, flusso + fase);
        fase += 16;
        if (fase == periodo)
            fase = 0;
    }
    for (; i < n; ++i)
        byte[i] = DecriptaByte(byte[i], TabellaChiave[i % record]);
}

std::string CriptaRecord(std::string_view chiaro)
{
    std::string risultato(chiaro);
    CriptaInPosto(risultato.data(), risultato.size());
    return risultato;
}

std::string DecriptaRecord(std::string_view cifrato)
{
    std::string risultato(cifrato);
    DecriptaInPosto(risultato.data(), risultato.size());
    return risultato;
}

namespace {

// The key table applied to each run of 128 bytes, the loop left simple enough for the
// compiler to shift many bytes at once.
template <int Segno> void Sposta(char *dati, std::size_t n)
{
    for (std::size_t inizio = 0; inizio < n; inizio += TabellaChiave.size()) {
        const std::size_t quanti = std::min(TabellaChiave.size(), n - inizio);
        auto *byte = reinterpret_cast<unsigned char *>(dati + inizio);
        for (std::size_t i = 0; i < quanti; ++i)
            byte[i] = static_cast<unsigned char>(byte[i] + Segno * TabellaChiave[i]);
    }
}

} // namespace

void SpostaAvantiInPosto(char *dati, std::size_t n)
{
    Sposta<1>(dati, n);
}

void SpostaIndietroInPosto(char *dati, std::size_t n)
{
    Sposta<-1>(dati, n);
}
