#pragma once

#include <array>
#include <stdexcept>

#include <QString>

// The program's persistent preferences: a handful of string values kept under the key
// SOFTWARE\Velmora\Settings of an INI-format settings file. Every user, the administrator
// too, reads and writes a file of their own; a machine-wide file, when an administrator
// provides one, gives the values the user's file lacks and is never written by the program.
// Every value is a text; a missing value reads as empty. On Linux the files are
// ~/.config/Velmora/Velmora.ini and /etc/xdg/Velmora/Velmora.ini. The user's file is created
// readable and writable by its owner only.

// The stored values.
enum class Impostazione {
    MsgAfterCopy,   // "True" or "False": message after copying
    CFColor,        // colour text of the code on the card and in the code field
    AltriDatiColor, // colour text of the other card data
    UserText,       // line of text for the bottom of the card (at most 250 characters)
    UserTextColor,  // colour text of that line
    PercPrint,      // print percentage, digits followed by "%" ("100%")
    ShowBanners     // "0" or "1"
};

enum class TipoImpostazione {
    Interruttore, // "True"/"False", compared by its upper-case form with "TRUE"
    Colore,       // a colour text (Colori.h)
    Testo,        // free text
    Percentuale,  // digits followed by "%"
    Cifra         // "0" or "1"
};

// One row of the table of values: name in the store, kind of text, and the text that
// applies when the value is missing or empty.
struct VoceImpostazione
{
    Impostazione quale;
    const char *nome;
    TipoImpostazione tipo;
    const char *predefinito;
};

// Every stored value, in the order of the enumeration. The only place that names them.
inline constexpr std::array<VoceImpostazione, 7> TabellaImpostazioni{{
    {Impostazione::MsgAfterCopy, "MsgAfterCopy", TipoImpostazione::Interruttore, "False"},
    {Impostazione::CFColor, "CFColor", TipoImpostazione::Colore, "clBlack"},
    {Impostazione::AltriDatiColor, "AltriDatiColor", TipoImpostazione::Colore, "clBlack"},
    {Impostazione::UserText, "UserText", TipoImpostazione::Testo, ""},
    {Impostazione::UserTextColor, "UserTextColor", TipoImpostazione::Colore, "clBlue"},
    {Impostazione::PercPrint, "PercPrint", TipoImpostazione::Percentuale, ""},
    {Impostazione::ShowBanners, "ShowBanners", TipoImpostazione::Cifra, "1"},
}};

// The key that holds the values.
inline constexpr const char *ChiaveImpostazioni = "SOFTWARE\\Velmora\\Settings";

const VoceImpostazione &VoceDi(Impostazione quale);
QString NomeImpostazione(Impostazione quale);
QString PredefinitoImpostazione(Impostazione quale);

// Where the store lives: the file that is read and written, and the file read for the
// values the first one lacks (empty: none).
struct PostoImpostazioni
{
    QString file;
    QString ripiego;
};

// The normal place: the per-user file, falling back for reading to the machine-wide one,
// whoever runs the program (a file written as root into the machine-wide folder would
// belong to no package and outlive the program's removal).
PostoImpostazioni ScegliPostoImpostazioni(const QString &fileMacchina, const QString &fileUtente);

// Points the store at the INI file `percorso` (tests use a temporary file), reading the
// values it lacks from `ripiego` when given. An empty path goes back to the normal place.
void ImpostaFileImpostazioni(const QString &percorso, const QString &ripiego = QString());

// The place the store currently uses; FileImpostazioni() is its `file`.
PostoImpostazioni PostoAttualeImpostazioni();
QString FileImpostazioni();

// The text of value `nome` (a name of the table, compared exactly); empty when the value or
// the whole key is missing. Never creates anything.
QString LeggiImpostazione(const QString &nome);
QString LeggiImpostazione(Impostazione quale);

// As LeggiImpostazione, but a missing or empty value gives the default of the table.
QString LeggiImpostazioneOPredefinita(Impostazione quale);

// A failure to write the store (no place that can be written, or the write itself failed):
// an input/output error, not a fault of the program. The message names the file and why;
// the exception report shows it as an input/output error, without asking for a bug report.
class EErroreImpostazioni : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes `testo` as value `nome`, creating the key and the file when missing (the file with
// no access for anybody but its owner), and flushes it to disk. Throws EErroreImpostazioni
// when the file cannot be written.
void ScriviImpostazione(const QString &nome, const QString &testo);
void ScriviImpostazione(Impostazione quale, const QString &testo);

// The texts read once at start-up and held by the main window for the whole run.
struct ImpostazioniInMemoria
{
    QString msgAfterCopy;
    QString cfColor;
    QString altriDatiColor;
    QString userText;
    QString userTextColor;

    // True when the message after copying is set: "TRUE" in any letter case.
    bool MessaggioDopoCopia() const;
};

// The settings load: reads MsgAfterCopy, CFColor, AltriDatiColor, UserText and
// UserTextColor in this order; an empty colour text becomes its default ("clBlack",
// "clBlack", "clBlue") in memory only. When the store holds no settings key at all, the
// texts of `attuali` stay as they are (at start-up they are empty, so the defaults apply).
ImpostazioniInMemoria CaricaImpostazioni(const ImpostazioniInMemoria &attuali = {});

// True when the store holds the settings key, in its file or in the file read as fallback.
bool ChiaveImpostazioniPresente();
