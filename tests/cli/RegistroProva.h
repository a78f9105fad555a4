#pragma once

// A newer register for the tests of the update: the archive of municipalities shipped in
// data-src with its supplement of later changes applied, as the register itself would carry
// them, plus a few changes of July 2024 of our own:
//   - A001 ABANO TERME (PD) is renamed ABANO TERME EUGANEA from 01/07/2024;
//   - A004 ABBADIA CERRETO (LO) ceases on 30/06/2024, and M500 NUOVA ABBADIA (LO) begins;
//   - A005 ABBADIA LARIANA moves from LC to CO from 01/07/2024.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace registro_prova {

inline std::string Leggi(const std::string &percorso)
{
    std::ifstream in(percorso, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fields of a CSV line without quotes (no field of these files holds a comma in quotes).
inline std::vector<std::string> Campi(const std::string &riga)
{
    std::vector<std::string> campi(1);
    bool virgolette = false;
    for (char c : riga) {
        if (c == '"')
            virgolette = !virgolette;
        else if (c == ',' && !virgolette)
            campi.emplace_back();
        else if (c != '\r')
            campi.back() += c;
    }
    return campi;
}

class Registro
{
public:
    // The archive of `sorgenti` (data-src) with its supplement applied.
    explicit Registro(const std::string &sorgenti)
    {
        const std::string testo = Leggi(sorgenti + "/anpr_comuni.csv");
        std::size_t inizio = 0;
        while (inizio < testo.size()) {
            std::size_t fine = testo.find('\n', inizio);
            if (fine == std::string::npos)
                fine = testo.size();
            m_righe.push_back(testo.substr(inizio, fine - inizio));
            inizio = fine + 1;
        }
        const std::string supplemento = Leggi(sorgenti + "/anpr_comuni_aggiornamenti.csv");
        std::size_t pos = supplemento.find('\n') + 1;
        while (pos < supplemento.size()) {
            std::size_t fine = supplemento.find('\n', pos);
            if (fine == std::string::npos)
                fine = supplemento.size();
            const std::vector<std::string> c = Campi(supplemento.substr(pos, fine - pos));
            pos = fine + 1;
            if (c.size() < 5)
                continue;
            // DATAISTITUZIONE, DATACESSAZIONE, CODCATASTALE, DENOMINAZIONE_IT, SIGLAPROVINCIA
            if (!Termina(c[2], c[3], c[4], c[0], c[1]))
                Aggiungi(c[0], c[1], c[2], c[3], c[4]);
        }
    }

    // The period of `sigla` still valid ends on `data`.
    void Cessa(const std::string &sigla, const std::string &data)
    {
        for (std::string &r : m_righe) {
            const std::vector<std::string> c = Campi(r);
            if (c.size() == 18 && c[4] == sigla && c[2] == "9999-12-31") {
                Sostituisci(r, c[1], data);
                return;
            }
        }
    }

    void Aggiungi(const std::string &inizio, const std::string &fine, const std::string &sigla,
                  const std::string &nome, const std::string &provincia)
    {
        const std::string ultimo = fine < "9999" ? fine : inizio;
        m_righe.push_back(std::to_string(200000 + m_righe.size()) + ",\"" + inizio + "\",\"" +
                          fine + "\",\"\",\"" + sigla + "\",\"" + nome + "\",\"" + nome +
                          "\",\"\",\"\",\"\",\"\",\"\",\"\",\"" + (fine < "9999" ? "C" : "A") +
                          "\",\"" + provincia + "\",\"\",\"" + ultimo + "\",\"\"\r");
    }

    // The July 2024 changes listed at the top.
    Registro &ConCambiDiLuglio()
    {
        Cessa("A001", "2024-06-30");
        Aggiungi("2024-07-01", "9999-12-31", "A001", "ABANO TERME EUGANEA", "PD");
        Cessa("A004", "2024-06-30");
        Aggiungi("2024-07-01", "9999-12-31", "M500", "NUOVA ABBADIA", "LO");
        Cessa("A005", "2024-06-30");
        Aggiungi("2024-07-01", "9999-12-31", "A005", "ABBADIA LARIANA", "CO");
        return *this;
    }

    std::string Testo() const
    {
        std::string t;
        for (const std::string &r : m_righe) {
            if (r.empty())
                continue;
            t += r;
            t += '\n';
        }
        return t;
    }

    std::vector<std::string> &Righe() { return m_righe; }

private:
    // The period of `sigla`, `nome`, `provincia` begun on `inizio` ends on `fine`.
    bool Termina(const std::string &sigla, const std::string &nome, const std::string &provincia,
                 const std::string &inizio, const std::string &fine)
    {
        for (std::string &r : m_righe) {
            const std::vector<std::string> c = Campi(r);
            if (c.size() == 18 && c[4] == sigla && c[5] == nome && c[14] == provincia &&
                c[1] == inizio) {
                Sostituisci(r, inizio, fine);
                return true;
            }
        }
        return false;
    }

    static void Sostituisci(std::string &riga, const std::string &inizio, const std::string &fine)
    {
        const std::string vecchio = "\"" + inizio + "\",\"9999-12-31\"";
        const std::size_t pos = riga.find(vecchio);
        if (pos != std::string::npos)
            riga.replace(pos, vecchio.size(), "\"" + inizio + "\",\"" + fine + "\"");
        const std::size_t stato = riga.find(",\"A\",\"");
        if (stato != std::string::npos && fine < "9999")
            riga[stato + 2] = 'C';
    }

    std::vector<std::string> m_righe;
};

} // namespace registro_prova
