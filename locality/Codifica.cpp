/*
 * Converts text between Windows-1252 and UTF-8 or UTF-16, and upper-cases Windows-1252 text. Bytes
 * below 0x80 and from 0xA0 to 0xFF keep their own value as code point, and only 0x80..0x9F go
 * through Zona80, which Byte1252 searches backwards for the reverse direction. Every UTF-8 reading
 * goes through DecodificaUtf8. Win1252DaUtf8 and Utf8Pulito then write one "?" for each byte that
 * starts no well-formed sequence, and move on by that one byte.
 */
#include "Codifica.h"

#include <array>

namespace {

// Code points of the bytes 0x80..0x9F; the others map to themselves.
constexpr std::array<char32_t, 32> Zona80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Encodes `c` as 1 to 4 bytes by its range. For example, 0x20AC is below 0x10000, so it gives the
// three bytes E2 82 AC.
void AggiungiUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The reverse of the byte-to-code-point mapping: the byte for `c`, or -1 when Windows-1252 has
// none. The five undefined bytes are stored in Zona80 as their own values, so they round-trip.
int Byte1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (std::size_t i = 0; i < Zona80.size(); ++i) {
        if (Zona80[i] == c)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

} // namespace

std::string Utf8DaWin1252(std::string_view testo)
{
    std::string out;
    // Extra room of a quarter for bytes that grow to 2 or 3 bytes; the string still grows past it
    // if needed.
    out.reserve(testo.size() + testo.size() / 4);
    AggiungiUtf8DaWin1252(out, testo);
    return out;
}

void AggiungiUtf8DaWin1252(std::string &out, std::string_view testo)
{
    for (char ch : testo) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else if (b < 0xA0)
            AggiungiUtf8(out, Zona80[b - 0x80]);
        else
            AggiungiUtf8(out, b);
    }
}

std::u16string Utf16DaWin1252(std::string_view testo)
{
    // Every value in Zona80 is below 0x10000, so one UTF-16 unit per byte is enough and the output
    // length equals the input length.
    std::u16string out(testo.size(), u'\0');
    for (std::size_t i = 0; i < testo.size(); ++i) {
        const auto b = static_cast<unsigned char>(testo[i]);
        out[i] = static_cast<char16_t>(b >= 0x80 && b < 0xA0 ? Zona80[b - 0x80] : b);
    }
    return out;
}

namespace {

// The character whose well-formed UTF-8 sequence starts at `testo[i]`, and the length of
// that sequence; length 0 when no well-formed sequence starts there.
int DecodificaUtf8(std::string_view testo, std::size_t i, char32_t &c)
{
    const auto b = static_cast<unsigned char>(testo[i]);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    // C0, C1 and F5..FF never start a well-formed sequence.
    const int lunghezza = b > 0xF4 ? 0 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (lunghezza == 0 || i + static_cast<std::size_t>(lunghezza) > testo.size())
        return 0;
    // Keeps the payload bits of the lead byte: for length 3 the mask is 0x7F >> 3 = 0x0F, so 0xE2
    // gives 2.
    c = b & (0x7F >> lunghezza);
    for (int k = 1; k < lunghezza; ++k) {
        const auto cont = static_cast<unsigned char>(testo[i + static_cast<std::size_t>(k)]);
        if ((cont & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (cont & 0x3F);
    }
    // An overlong form, a surrogate half or a value past the last code point is as
    // malformed as a broken sequence: it must not pass for the character it spells.
    static constexpr char32_t Minimo[] = {0, 0, 0x80, 0x800, 0x10000};
    // For example, E0 80 80 decodes to 0, which is below Minimo[3] = 0x800, so it is rejected as
    // overlong.
    if (c < Minimo[lunghezza] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return 0;
    return lunghezza;
}

} // namespace

std::string Win1252DaUtf8(std::string_view testo, bool *perso)
{
    std::string out;
    out.reserve(testo.size());
    std::size_t i = 0;
    while (i < testo.size()) {
        char32_t c = 0;
        const int lunghezza = DecodificaUtf8(testo, i, c);
        const int byte = lunghezza > 0 ? Byte1252(c) : -1;
        // A failed decode advances by a single byte, so a broken three-byte sequence can yield up
        // to three "?".
        i += lunghezza > 0 ? static_cast<std::size_t>(lunghezza) : 1;
        if (byte >= 0) {
            out += static_cast<char>(byte);
        } else {
            out += '?';
            if (perso)
                *perso = true;
        }
    }
    return out;
}

std::string Utf8Pulito(std::string_view testo)
{
    std::string out;
    out.reserve(testo.size());
    std::size_t i = 0;
    while (i < testo.size()) {
        char32_t c = 0;
        const int lunghezza = DecodificaUtf8(testo, i, c);
        if (lunghezza > 0) {
            out.append(testo.substr(i, static_cast<std::size_t>(lunghezza)));
            i += static_cast<std::size_t>(lunghezza);
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

std::string MaiuscoloWin1252(std::string_view testo)
{
    std::string out(testo);
    for (char &ch : out) {
        const auto b = static_cast<unsigned char>(ch);
        // Works byte by byte: 0xDF has no capital in the code page and stays as it is, since it
        // lies below 0xE0.
        if (b >= 'a' && b <= 'z')
            ch = static_cast<char>(b - 32);
        else if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
            ch = static_cast<char>(b - 32); // à..þ -> À..Þ, not the division sign
        else if (b == 0x9A || b == 0x9C || b == 0x9E)
            ch = static_cast<char>(b - 16); // š œ ž -> Š Œ Ž
        else if (b == 0xFF)
            ch = static_cast<char>(0x9F); // ÿ -> Ÿ
    }
    return out;
}
