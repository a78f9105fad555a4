#pragma once

#include "FileDati.h"
#include "TabellaLocalita.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Which place codes a municipality has carried: a row flagged "O" or "V" names in its
// history record the municipality it became, a row flagged "A" the one it was merged into,
// and a row flagged "P" the localities of the aggregation table it went to. Following these
// links from one code reaches every later code of the same place.

class StoriaSigle
{
public:
    // Reads the history records of the flagged rows of `comuni` from the history file at
    // `percorsoStorico`, and the aggregation rows. A history file that cannot be read fails
    // with which file and why; the links read so far stay.
    EsitoFile Carica(const TabellaComuni &comuni, const TabellaAggregazioni &aggregazioni,
                     const std::string &percorsoStorico);
    // The same with the history file of the tables' data directory.
    EsitoFile Carica(const TabelleLocalita &tabelle);

    // Adds the link from place code `da` to its later code `verso` (4 characters each; a
    // link to itself or to a blank code is no link).
    void Collega(std::string_view da, std::string_view verso);

    // True when one of the two codes is a former code of the other's place: the same
    // municipality under an earlier code, or one merged into the other, however many changes
    // lie between them. A code is not its own former code.
    bool Collegate(std::string_view a, std::string_view b) const;

private:
    static std::uint32_t Chiave(std::string_view sigla);
    bool Raggiunge(std::uint32_t da, std::uint32_t verso) const;

    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> m_successori;
};
