/*
 * Builds the fixed-width 123-character person records and reads their fields back, turns them into
 * the 125 stored bytes and back, and derives the archive's base name and user path. Field offsets
 * come from the widths in record order, so `DaPersona`, the getters and `Leggibile` all agree on
 * where each field lies.
 */
#include "RecordArchivio.h"

#include <algorithm>

#include "Cifrario.h"
#include "Installazione.h"
#include "Testo.h"

namespace {

constexpr std::size_t InizioCognome = 0;
constexpr std::size_t InizioNome = InizioCognome + LarghezzaCognome;
constexpr std::size_t InizioCodice = InizioNome + LarghezzaNome;
constexpr std::size_t InizioSesso = InizioCodice + LarghezzaCodice;
constexpr std::size_t InizioLuogo = InizioSesso + LarghezzaSesso;
constexpr std::size_t InizioProvincia = InizioLuogo + LarghezzaLuogo;
constexpr std::size_t InizioData = InizioProvincia + LarghezzaProvincia;
// The offsets chain to 60 for the code, 76 sex, 77 place, 111 province, 113 date; 113 + 10 = 123,
// so a width change that breaks the total fails to compile.
static_assert(InizioData + LarghezzaData == DatiRecordArchivio);

void Scrivi(std::array<char, DatiRecordArchivio> &dati, std::size_t inizio, std::size_t larghezza,
            std::string_view testo)
{
    // Only the text's own characters are written; the rest of the field keeps the blanks the
    // caller filled in first.
    testo = Rifila(testo).substr(0, larghezza);
    std::copy(testo.begin(), testo.end(), dati.begin() + static_cast<std::ptrdiff_t>(inizio));
}

bool CarattereDiCodice(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

VoceArchivio VoceArchivio::DaPersona(const PersonaArchivio &p)
{
    VoceArchivio v;
    // Must precede the `Scrivi` calls, which leave the padding untouched.
    v.m_dati.fill(' ');
    Scrivi(v.m_dati, InizioCognome, LarghezzaCognome, p.cognome);
    Scrivi(v.m_dati, InizioNome, LarghezzaNome, p.nome);
    Scrivi(v.m_dati, InizioCodice, LarghezzaCodice, p.codice);
    Scrivi(v.m_dati, InizioSesso, LarghezzaSesso, p.sesso);
    Scrivi(v.m_dati, InizioLuogo, LarghezzaLuogo, p.luogo);
    Scrivi(v.m_dati, InizioProvincia, LarghezzaProvincia, p.provincia);
    Scrivi(v.m_dati, InizioData, LarghezzaData, p.data);
    return v;
}

VoceArchivio VoceArchivio::DaDati(std::string_view dati)
{
    VoceArchivio v;
    v.m_dati.fill(' ');
    // Longer input is cut to 123 characters; shorter input leaves the blank padding at the end.
    dati = dati.substr(0, DatiRecordArchivio);
    std::copy(dati.begin(), dati.end(), v.m_dati.begin());
    return v;
}

std::string_view VoceArchivio::Campo(std::size_t inizio, std::size_t larghezza) const
{
    return Rifila(Dati().substr(inizio, larghezza));
}

std::string_view VoceArchivio::Cognome() const
{
    return Campo(InizioCognome, LarghezzaCognome);
}

std::string_view VoceArchivio::Nome() const
{
    return Campo(InizioNome, LarghezzaNome);
}

std::string VoceArchivio::Didascalia() const
{
    std::string testo(Cognome());
    testo += "  ";
    testo += Nome();
    return testo;
}

std::string_view VoceArchivio::Codice() const
{
    // Left untrimmed, so padding blanks in a short code reach `Leggibile`, where a blank fails
    // `CarattereDiCodice`.
    return Dati().substr(InizioCodice, LarghezzaCodice);
}

std::string_view VoceArchivio::Sesso() const
{
    return Campo(InizioSesso, LarghezzaSesso);
}

std::string_view VoceArchivio::Luogo() const
{
    return Campo(InizioLuogo, LarghezzaLuogo);
}

std::string_view VoceArchivio::Provincia() const
{
    return Campo(InizioProvincia, LarghezzaProvincia);
}

std::string_view VoceArchivio::Data() const
{
    return Campo(InizioData, LarghezzaData);
}

bool VoceArchivio::Leggibile() const
{
    const bool caratteri = std::none_of(m_dati.begin(), m_dati.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
    const std::string_view codice = Codice();
    return caratteri && std::all_of(codice.begin(), codice.end(), CarattereDiCodice);
}

std::string RecordDaVoce(const VoceArchivio &voce, bool cifrato)
{
    std::string record(voce.Dati());
    // Only the 123 data bytes are scrambled; the CR LF appended after stays plain.
    if (cifrato)
        SpostaAvantiInPosto(record.data(), record.size());
    record += "\r\n";
    return record;
}

VoceArchivio VoceDaRecord(std::string_view record, bool cifrato)
{
    // The cipher is undone on a copy, so the caller's record is not changed.
    std::string dati(record.substr(0, DatiRecordArchivio));
    if (cifrato)
        SpostaIndietroInPosto(dati.data(), dati.size());
    return VoceArchivio::DaDati(dati);
}

std::string BaseNomeArchivio(const std::string &percorso)
{
    const auto barra = percorso.rfind('/');
    const auto inizioNome = barra == std::string::npos ? 0 : barra + 1;
    // The dot is searched only after the last slash, so "/a.b/x" has no dot in its file name and
    // is returned whole.
    const auto punto = percorso.find('.', inizioNome);
    return punto == std::string::npos ? percorso : percorso.substr(0, punto);
}

std::string PercorsoArchivioUtente()
{
    return CartellaUtente() + "/" + std::string(NomeArchivio);
}
