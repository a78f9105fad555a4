// Writes a corpus of fiscal codes for timing the batch check: about 90 % formally correct
// codes (some of them differentiated), the rest with assorted defects, one per line.
//
//   GeneraCorpus FILE [RIGHE] [SEME] [CARTELLA_DATI]
//
// RIGHE defaults to 1000000 and SEME to 1; the same seed always gives the same file. Place
// codes come from the municipality file of CARTELLA_DATI (default: "data" beside this
// program) when it can be read, otherwise from a short built-in list.

#include "Calcolo.h"
#include "FileDati.h"
#include "Omocodia.h"
#include "TabellaLocalita.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char *SigleIncorporate[] = {
    "A001", "A089", "B157", "C351", "D612", "E506", "F205", "G273", "H501", "L219",
    "L736", "M082", "A944", "C933", "D969", "F839", "G478", "L424", "Z404", "Z112",
};

std::vector<std::string> SigleDaDati(const std::string &cartella)
{
    TabellaComuni tabella;
    std::vector<std::string> sigle;
    if (tabella.Carica(TrovaFile(cartella, FileComuni)))
        return sigle;
    for (int riga = 0; riga < tabella.Righe(); ++riga)
        sigle.emplace_back(tabella.Riga(riga).Sigla());
    return sigle;
}

class Generatore
{
public:
    Generatore(unsigned seme, std::vector<std::string> sigle)
        : m_caso(seme), m_sigle(std::move(sigle))
    {
    }

    // The next line, without its line end.
    std::string Riga()
    {
        const int tipo = Tra(0, 99);
        std::string codice = Valido();
        if (tipo < 80)
            return codice;
        if (tipo < 90)
            return VarianteOmocodia(codice, Tra(1, NumeroVarianti - 1));
        return Difettoso(codice, tipo - 90);
    }

private:
    int Tra(int minimo, int massimo)
    {
        return std::uniform_int_distribution<int>(minimo, massimo)(m_caso);
    }
    char Lettera() { return static_cast<char>('A' + Tra(0, 25)); }
    char Cifra() { return static_cast<char>('0' + Tra(0, 9)); }

    std::string Valido()
    {
        std::string corpo;
        for (int i = 0; i < 6; ++i)
            corpo += Lettera();
        const int anno = Tra(0, 99);
        corpo += static_cast<char>('0' + anno / 10);
        corpo += static_cast<char>('0' + anno % 10);
        corpo += TabellaMesi[static_cast<std::size_t>(Tra(0, 11))];
        const int giorno = Tra(1, 28) + (Tra(0, 1) ? 40 : 0);
        corpo += static_cast<char>('0' + giorno / 10);
        corpo += static_cast<char>('0' + giorno % 10);
        corpo += m_sigle[static_cast<std::size_t>(Tra(0, static_cast<int>(m_sigle.size()) - 1))];
        return corpo + CarattereDiControllo(corpo);
    }

    // One defect of ten kinds, each about 1 % of the corpus.
    std::string Difettoso(std::string codice, int tipo)
    {
        switch (tipo) {
        case 0: // wrong check character
            codice[15] = codice[15] == 'Z' ? 'A' : static_cast<char>(codice[15] + 1);
            return codice;
        case 1: // not a month letter
            codice[8] = 'F';
            return codice;
        case 2: // day out of range
            codice[9] = '3';
            codice[10] = '5';
            return codice;
        case 3: // unknown place code
            codice[11] = 'Z';
            codice[12] = '9';
            codice[13] = '9';
            codice[14] = '9';
            return codice;
        case 4: // digits where the letters of the names go
            codice[Tra(0, 5)] = Cifra();
            return codice;
        case 5: // too short or too long
            return Tra(0, 1) ? codice.substr(0, static_cast<std::size_t>(Tra(1, 15)))
                             : codice + Cifra();
        case 6: // a blank inside, or an empty line
            if (Tra(0, 3) == 0)
                return {};
            codice[static_cast<std::size_t>(Tra(0, 15))] = ' ';
            return codice;
        case 7: // lower case: still correct once upper-cased, as the field does
            for (char &c : codice) {
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c + 32);
            }
            return codice;
        case 8: // a character outside A-Z and 0-9, sometimes not ASCII
            codice[static_cast<std::size_t>(Tra(0, 15))] = Tra(0, 1) ? '-' : '?';
            if (Tra(0, 1))
                codice.replace(static_cast<std::size_t>(Tra(0, 14)), 1, "\xC3\xA8"); // "è"
            return codice;
        default: // carriage return before the line feed, or blanks around the code
            return Tra(0, 1) ? codice + "\r" : " " + codice;
        }
    }

    std::mt19937 m_caso;
    std::vector<std::string> m_sigle;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 5) {
        std::fprintf(stderr, "uso: %s FILE [RIGHE] [SEME] [CARTELLA_DATI]\n", argv[0]);
        return 2;
    }
    const long righe = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1000000;
    const unsigned seme = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1;
    std::string cartella;
    if (argc > 4) {
        cartella = argv[4];
    } else {
        std::error_code ec;
        const auto eseguibile = std::filesystem::read_symlink("/proc/self/exe", ec);
        cartella = TrovaFile(ec ? "." : eseguibile.parent_path().string(), "data");
    }

    std::vector<std::string> sigle = SigleDaDati(cartella);
    const bool daDati = !sigle.empty();
    if (!daDati)
        sigle.assign(std::begin(SigleIncorporate), std::end(SigleIncorporate));

    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 2;
    }
    Generatore generatore(seme, std::move(sigle));
    std::string blocco;
    for (long i = 0; i < righe; ++i) {
        blocco += generatore.Riga();
        blocco += '\n';
        if (blocco.size() > (1u << 20)) {
            std::fwrite(blocco.data(), 1, blocco.size(), out);
            blocco.clear();
        }
    }
    std::fwrite(blocco.data(), 1, blocco.size(), out);
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    std::fprintf(stderr, "%ld righe in %s (sigle %s)\n", righe, argv[1],
                 daDati ? "dal file dei comuni" : "incorporate");
    return 0;
}
