#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// One person of the archive as it is stored: 123 characters of blank-padded fields
// (Windows-1252), scrambled by the record cipher when the archive is encrypted, followed by
// a plain CR LF. The file is these 125-byte records in the order they were saved.

// The archive-encryption switch of the program: on, "CFSTore.xde" with scrambled records;
// off, "Archivio.xde" with plain ones.
inline constexpr bool ArchivioCifrato = true;
inline constexpr std::string_view NomeArchivioCifrato = "CFSTore.xde";
inline constexpr std::string_view NomeArchivioChiaro = "Archivio.xde";
inline constexpr std::string_view NomeArchivio =
    ArchivioCifrato ? NomeArchivioCifrato : NomeArchivioChiaro;

inline constexpr std::size_t DatiRecordArchivio = 123;
inline constexpr std::size_t RecordArchivio = DatiRecordArchivio + 2;

// Field widths, in record order.
inline constexpr std::size_t LarghezzaCognome = 30;
inline constexpr std::size_t LarghezzaNome = 30;
inline constexpr std::size_t LarghezzaCodice = 16;
inline constexpr std::size_t LarghezzaSesso = 1;
inline constexpr std::size_t LarghezzaLuogo = 34;
inline constexpr std::size_t LarghezzaProvincia = 2;
inline constexpr std::size_t LarghezzaData = 10;

// The person as the main window's fields hold it (Windows-1252): what a save stores.
struct PersonaArchivio
{
    std::string cognome;
    std::string nome;
    std::string codice; // 16 characters
    std::string sesso;
    std::string luogo;
    std::string provincia;
    std::string data; // "dd/mm/yyyy"
};

// The 123 plain characters of one stored person, with its fields read out trimmed, as the
// archive list shows them.
class VoceArchivio
{
public:
    // From the fields: each trimmed of blanks, cut to its width when longer (so that every
    // record keeps its length), then padded with blanks.
    static VoceArchivio DaPersona(const PersonaArchivio &persona);
    // From 123 plain characters (fewer are padded with blanks).
    static VoceArchivio DaDati(std::string_view dati);

    std::string_view Dati() const { return {m_dati.data(), m_dati.size()}; }

    // Surname and first name trimmed of blanks on both sides.
    std::string_view Cognome() const;
    std::string_view Nome() const;
    // The list's caption: surname, two blanks, first name.
    std::string Didascalia() const;
    // The sub-items: the code as stored; sex, place, province and date trimmed.
    std::string_view Codice() const;
    std::string_view Sesso() const;
    std::string_view Luogo() const;
    std::string_view Provincia() const;
    std::string_view Data() const;

    // False for a record with characters no field can hold (control characters) or with a
    // code that is not 16 capital letters and digits: it is listed all the same.
    bool Leggibile() const;

    bool operator==(const VoceArchivio &) const = default;

private:
    std::string_view Campo(std::size_t inizio, std::size_t larghezza) const;
    std::array<char, DatiRecordArchivio> m_dati{};
};

// The 125 stored bytes of a person: its data, scrambled when `cifrato`, and a plain CR LF.
std::string RecordDaVoce(const VoceArchivio &voce, bool cifrato = ArchivioCifrato);
// A stored record (its first 123 bytes are read) back to the person.
VoceArchivio VoceDaRecord(std::string_view record, bool cifrato = ArchivioCifrato);

// The archive's base name: the path up to the first "." of its file name
// ("/x/CFSTore" for "/x/CFSTore.xde"). The temporary and backup files are this name
// followed by ".TMP" and ".BAK" (the new backup is "b.BAK.TMP" until it is whole).
std::string BaseNomeArchivio(const std::string &percorso);

// Where the program and the command line keep the archive: "Velmora/CFSTore.xde" inside
// $XDG_DATA_HOME when that is an absolute path, else inside ~/.local/share.
std::string PercorsoArchivioUtente();
