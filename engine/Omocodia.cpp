/*
 * Converts between digits and their substitution letters through TabellaOmocodia and builds the
 * differentiated variants of a code. Each variant number is a bit mask over PosizioniOmocodia, its
 * highest bit for the first listed position, and every variant gets its check character computed
 * again. VoceOmocodia and CodiceDaVoce wrap a displayed code as a list entry with one blank on
 * each side and take it back out.
 */
#include "Omocodia.h"

#include <algorithm>
#include <cstddef>

#include "Calcolo.h"

char CifraInLettera(char c)
{
    if (c >= '0' && c <= '9')
        return TabellaOmocodia[static_cast<std::size_t>(c - '0')];
    return c;
}

char LetteraInCifra(char c)
{
    for (std::size_t cifra = 0; cifra < TabellaOmocodia.size(); ++cifra) {
        if (TabellaOmocodia[cifra] == c)
            return static_cast<char>('0' + cifra);
    }
    return c;
}

std::string VarianteOmocodia(std::string_view codice, int variante)
{
    // Only the first 15 characters are copied into 16 blanks, so a shorter input is padded with
    // blanks, a longer one is cut, and the last character is always replaced by the check
    // character.
    std::string risultato(16, ' ');
    risultato.replace(0, std::min<std::size_t>(codice.size(), 15), codice.substr(0, 15));
    for (std::size_t i = 0; i < PosizioniOmocodia.size(); ++i) {
        char &c = risultato[static_cast<std::size_t>(PosizioniOmocodia[i] - 1)];
        const char cifra = LetteraInCifra(c);
        // Variant 0 turns every listed position back to its digit; variant 1 puts a letter only at
        // the last listed position.
        const bool lettera = (variante >> (PosizioniOmocodia.size() - 1 - i)) & 1;
        // Going through the digit first gives the same result whether the input held a digit or a
        // letter at that position.
        c = lettera ? CifraInLettera(cifra) : cifra;
    }
    risultato[15] = CarattereDiControllo(risultato);
    return risultato;
}

std::vector<std::string> VariantiOmocodia(std::string_view codice)
{
    std::vector<std::string> varianti;
    varianti.reserve(NumeroVarianti);
    for (int k = 0; k < NumeroVarianti; ++k)
        varianti.push_back(VarianteOmocodia(codice, k));
    return varianti;
}

std::string VoceOmocodia(std::string_view codice)
{
    return ' ' + FormaVisualizzata(codice) + ' ';
}

std::string CodiceDaVoce(std::string_view voce)
{
    const auto inizio = voce.find_first_not_of(' ');
    if (inizio == std::string_view::npos)
        return CodiceDaVisualizzato({});
    const auto fine = voce.find_last_not_of(' ');
    return CodiceDaVisualizzato(voce.substr(inizio, fine - inizio + 1));
}
