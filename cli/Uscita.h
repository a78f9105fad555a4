#pragma once

#include "Argomenti.h"
#include "FileDati.h"

#include <string>
#include <string_view>
#include <vector>

// What the command line prints and returns. The engine speaks Windows-1252; everything
// that leaves the program is UTF-8, converted here.

enum CodiceUscita {
    UscitaRiuscita = 0, // success, or a valid code or number
    UscitaRifiuto = 1,  // a refusal, or an invalid code or number
    UscitaErrore = 2,   // a usage error, or a data file that cannot be read
};

// Engine text -> UTF-8.
std::string Utf8(std::string_view win1252);

// An argument as a window's field holds it: UTF-8 -> Windows-1252.
std::string Campo(std::string_view utf8);

// An argument as the window's upper-case field would hold it: UTF-8 -> Windows-1252, then
// upper case.
std::string CampoMaiuscolo(std::string_view utf8);

// Writes UTF-8 text to standard output / standard error as it is.
void Stampa(std::string_view utf8);
void StampaErrore(std::string_view utf8);

// One JSON object on one line, keys in the order they are added. Texts are engine text
// (Windows-1252) unless the key says otherwise.
class OggettoJson
{
public:
    OggettoJson &Testo(std::string_view chiave, std::string_view win1252);
    // A text that is UTF-8 already (paths, arguments); malformed bytes become "?".
    OggettoJson &TestoUtf8(std::string_view chiave, std::string_view utf8);
    OggettoJson &Booleano(std::string_view chiave, bool valore);
    OggettoJson &Intero(std::string_view chiave, long long valore);
    OggettoJson &Elenco(std::string_view chiave, const std::vector<std::string> &win1252);
    // An array of objects.
    OggettoJson &Oggetti(std::string_view chiave, const std::vector<OggettoJson> &oggetti);
    // A value that is JSON already (null, an array of objects).
    OggettoJson &Grezzo(std::string_view chiave, std::string_view json);
    // An object inside this one.
    OggettoJson &Oggetto(std::string_view chiave, const OggettoJson &oggetto);
    // The finished object followed by a line feed.
    std::string Testo() const;

private:
    void Chiave(std::string_view chiave);
    std::string m_testo;
};

// A refusal with the system's message: on standard error (real line feeds), and with
// --json also as {"errore": "..."} on standard output. Returns UscitaRifiuto.
int Rifiuta(const Argomenti &argomenti, std::string_view messaggioWin1252);

// A data file that cannot be read or written: the message naming the file on standard
// error (and as {"errore": "..."} with --json). Returns UscitaErrore.
int ErroreDati(const Argomenti &argomenti, const ErroreFile &errore);

// A change to the archive has been made and stands, but a step after it failed: the warning
// on standard error; the exit status stays 0, so that a script can tell "nothing changed"
// (2) from "changed".
void Avviso(const ErroreFile &avviso);

// The end of a command: an answer that could not be written whole to standard output turns
// `uscita` into UscitaErrore, unless the command made a change that stands (`cambiato`),
// which keeps its status with a warning.
int UscitaFinale(int uscita, bool cambiato = false);

// A usage error: the problem and the usage text on standard error (and {"errore": "..."}
// with --json). Returns UscitaErrore.
int ErroreUso(const Argomenti &argomenti, std::string_view problema);
