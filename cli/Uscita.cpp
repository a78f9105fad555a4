/*
 * Output helpers for the command line: engine text converts between Windows-1252 and UTF-8, texts
 * go to standard output or standard error through stdio, and the error reporters print a line on
 * standard error and, with --json, an {"errore": ...} object on standard output, then return an
 * exit status. OggettoJson builds one object in m_testo, where the first key opens it with "{" and
 * later keys add ", ". The closing brace is never stored: Testo(), Oggetti and Oggetto add it when
 * the object is used. UscitaFinale runs at the end of a command and turns a failed write to
 * standard output into status 2 unless a change stands.
 */
#include "Uscita.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include "Codifica.h"

namespace {

void Scrivi(std::FILE *f, std::string_view testo)
{
    // The count fwrite returns is ignored; a failed write leaves the stream's error flag set, and
    // UscitaFinale checks that flag.
    std::fwrite(testo.data(), 1, testo.size(), f);
}

// A JSON string literal of UTF-8 text.
void AggiungiStringa(std::string &out, std::string_view utf8)
{
    static constexpr char Esadecimali[] = "0123456789abcdef";
    out += '"';
    for (char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (b < 0x20 || b == 0x7F) {
                out += "\\u00";
                out += Esadecimali[b >> 4];
                out += Esadecimali[b & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Standard error gets the message with a real line feed; the JSON object gets it without one.
int Errore(const Argomenti &argomenti, std::string_view utf8, int codice)
{
    std::string riga(utf8);
    riga += '\n';
    StampaErrore(riga);
    if (argomenti.json)
        Stampa(OggettoJson().TestoUtf8("errore", utf8).Testo());
    return codice;
}

} // namespace

std::string Utf8(std::string_view win1252)
{
    return Utf8DaWin1252(win1252);
}

std::string Campo(std::string_view utf8)
{
    return Win1252DaUtf8(utf8);
}

std::string CampoMaiuscolo(std::string_view utf8)
{
    return MaiuscoloWin1252(Win1252DaUtf8(utf8));
}

void Stampa(std::string_view utf8)
{
    Scrivi(stdout, utf8);
}

void StampaErrore(std::string_view utf8)
{
    Scrivi(stderr, utf8);
}

void OggettoJson::Chiave(std::string_view chiave)
{
    // An empty m_testo means no key has been added yet, so this key opens the object.
    m_testo += m_testo.empty() ? "{" : ", ";
    AggiungiStringa(m_testo, chiave);
    m_testo += ": ";
}

OggettoJson &OggettoJson::Testo(std::string_view chiave, std::string_view win1252)
{
    Chiave(chiave);
    // Engine text is converted here, while TestoUtf8 passes its text through Utf8Pulito instead.
    AggiungiStringa(m_testo, Utf8(win1252));
    return *this;
}

OggettoJson &OggettoJson::TestoUtf8(std::string_view chiave, std::string_view utf8)
{
    Chiave(chiave);
    AggiungiStringa(m_testo, Utf8Pulito(utf8));
    return *this;
}

OggettoJson &OggettoJson::Booleano(std::string_view chiave, bool valore)
{
    Chiave(chiave);
    m_testo += valore ? "true" : "false";
    return *this;
}

OggettoJson &OggettoJson::Intero(std::string_view chiave, long long valore)
{
    Chiave(chiave);
    m_testo += std::to_string(valore);
    return *this;
}

OggettoJson &OggettoJson::Elenco(std::string_view chiave, const std::vector<std::string> &win1252)
{
    Chiave(chiave);
    m_testo += '[';
    for (std::size_t i = 0; i < win1252.size(); ++i) {
        if (i > 0)
            m_testo += ", ";
        AggiungiStringa(m_testo, Utf8(win1252[i]));
    }
    m_testo += ']';
    return *this;
}

OggettoJson &OggettoJson::Oggetti(std::string_view chiave, const std::vector<OggettoJson> &oggetti)
{
    Chiave(chiave);
    m_testo += '[';
    for (std::size_t i = 0; i < oggetti.size(); ++i) {
        if (i > 0)
            m_testo += ", ";
        // A nested object has no stored closing brace, so one is appended here; an empty one
        // becomes "{" then "}", giving {}.
        m_testo += oggetti[i].m_testo.empty() ? std::string("{") : oggetti[i].m_testo;
        m_testo += '}';
    }
    m_testo += ']';
    return *this;
}

OggettoJson &OggettoJson::Grezzo(std::string_view chiave, std::string_view json)
{
    Chiave(chiave);
    m_testo += json;
    return *this;
}

OggettoJson &OggettoJson::Oggetto(std::string_view chiave, const OggettoJson &oggetto)
{
    Chiave(chiave);
    m_testo += oggetto.m_testo.empty() ? std::string("{") : oggetto.m_testo;
    m_testo += '}';
    return *this;
}

std::string OggettoJson::Testo() const
{
    // An object with no keys prints as {} and a line feed.
    return (m_testo.empty() ? std::string("{") : m_testo) + "}\n";
}

int Rifiuta(const Argomenti &argomenti, std::string_view messaggioWin1252)
{
    StampaErrore(Utf8(messaggioWin1252) + '\n');
    if (argomenti.json)
        Stampa(OggettoJson().Testo("errore", messaggioWin1252).Testo());
    return UscitaRifiuto;
}

int ErroreDati(const Argomenti &argomenti, const ErroreFile &errore)
{
    // The path is the file system's own bytes (UTF-8 here), shown as they are.
    return Errore(argomenti, "velmora-cli: " + errore.Messaggio(), UscitaErrore);
}

int ErroreUso(const Argomenti &argomenti, std::string_view problema)
{
    StampaErrore("velmora-cli: " + std::string(problema) + '\n' + TestoUso);
    if (argomenti.json)
        Stampa(OggettoJson().TestoUtf8("errore", problema).Testo());
    return UscitaErrore;
}

void Avviso(const ErroreFile &avviso)
{
    StampaErrore("velmora-cli: avviso: la modifica è stata fatta, ma " + avviso.Messaggio() + '\n');
}

int UscitaFinale(int uscita, bool cambiato)
{
    // Standard output is judged once: a command that judged it itself keeps its verdict.
    static bool giudicato = false;
    // std::exchange returns the old value, so only the first call goes on to check the stream;
    // later calls return uscita unchanged.
    if (std::exchange(giudicato, true))
        return uscita;
    // The flush sends what is still buffered, and ferror also catches an earlier failed write from
    // Scrivi.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return uscita;
    // When errno is 0 the reason given is that of EIO.
    const std::string motivo = MotivoErrore(errno ? errno : EIO);
    // A change that stands keeps its status: the failure is only a warning.
    if (cambiato) {
        StampaErrore("velmora-cli: avviso: la modifica è stata fatta, ma impossibile scrivere su "
                     "stdout: " +
                     motivo + '\n');
        return uscita;
    }
    StampaErrore("velmora-cli: impossibile scrivere su stdout: " + motivo + '\n');
    return UscitaErrore;
}
