#pragma once

#include "Calcolo.h"
#include "TabellaLocalita.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A person's data typed outside the main window (the command line, a list, the
// correspondence dialog) turned into the fields of the Calcola command, so that every front
// end computes through the same checks. All text is Windows-1252.

struct Persona
{
    std::string cognome;
    std::string nome;
    std::string sesso;
    std::string data; // day/month/year with "/"
    std::string luogo;
    std::optional<std::string> provincia; // none: the first row of that name in file order
};

// The sex field holds one character and empties itself when that character is neither
// "M" nor "F"; once it holds one of the two, further characters do not fit.
std::string CampoSesso(std::string_view testo);

// The first municipality row in file order whose trimmed name is `nome` and, when given,
// whose trimmed province is `provincia`; -1 when none. The whole table is walked: a name may
// begin with a character that has no first-letter run ("È...").
int RigaPerNome(const TabellaComuni &tabella, std::string_view nome,
                const std::optional<std::string> &provincia);

// The rows of each trimmed name, in file order, for many lookups by name (a list of people):
// the same answers as RigaPerNome without walking the table each time.
class IndiceNomi
{
public:
    explicit IndiceNomi(const TabellaComuni &tabella);
    int Riga(std::string_view nome, const std::optional<std::string> &provincia) const;

private:
    const TabellaComuni &m_tabella;
    std::unordered_map<std::string_view, std::vector<int>> m_righe;
};

// The fields as the window would hold them: surname, name, sex, place and province forced to
// upper case as the fields force them, the place taken as chosen from the list. A place with
// no row leaves the row's place code and province empty, which the computation refuses in
// its own turn ("Luogo di nascita inesistente").
// With `indice` (built over the same table) the place is found through it.
DatiCalcolo DatiDaPersona(const TabellaComuni &tabella, const Persona &persona,
                          int annoCorrente = 0, const IndiceNomi *indice = nullptr);
