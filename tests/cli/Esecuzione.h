#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Runs the built velmora-cli as a separate process, standard input from a text, and
// collects its exit status and both output streams.

struct Risultato
{
    int uscita = -1; // exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// The executable under test.
std::string PercorsoCli();

// Runs `programma` with `argomenti` (UTF-8), feeding `ingresso` on standard input. With
// `destinazione`, standard output goes to that file instead of being collected.
Risultato Esegui(const std::string &programma, const std::vector<std::string> &argomenti,
                 const std::string &ingresso = {}, const std::string &destinazione = {});

// As Esegui, with standard output a terminal (a pseudo-terminal in raw mode, so that the
// bytes arrive as written); `out` holds what the terminal received.
Risultato EseguiSuTerminale(const std::string &programma, const std::vector<std::string> &argomenti,
                            const std::string &ingresso = {});

// A temporary directory of the test's own, removed at the end.
class Cartella
{
public:
    Cartella();
    ~Cartella();
    Cartella(const Cartella &) = delete;
    Cartella &operator=(const Cartella &) = delete;

    std::string File(const std::string &nome) const { return (m_percorso / nome).string(); }
    std::string Percorso() const { return m_percorso.string(); }

private:
    std::filesystem::path m_percorso;
};

std::string LeggiTutto(const std::string &percorso);
void ScriviTutto(const std::string &percorso, const std::string &contenuto);

// Builds the scrambled locality files into `cartella` from the plain sources in
// tests/data/cli (one record a line), under the given names: the three tables and the
// periods of the place codes (ABBADIA, the BORGO and the CASALE pairs, ROMA).
void PreparaDati(const std::string &cartella, const std::string &comuni = "WxDllclt0.xde",
                 const std::string &storico = "WxDllclt1.xde",
                 const std::string &aggregazioni = "WxDllslap.xde",
                 const std::string &periodi = "WxDllper.xde");
