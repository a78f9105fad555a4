#pragma once

#include "Calcolo.h"
#include "StoriaSigle.h"

#include <array>
#include <string>
#include <string_view>

// Whether a fiscal code belongs to a person: the code is computed from the person's data by
// the Calcola command's own computation and compared with the given code field by field.
// Any of the 128 differentiated variants of the computed code belongs to the person, and so
// does a code whose place code is a former code of the person's place of birth (or the code
// of the municipality it was merged into). All text is Windows-1252.

// The fields of a code, in order: positions 1-3, 4-6, 7-11, 12-15 and 16.
enum class CampoCodice { Cognome, Nome, DataSesso, Luogo, Controllo };
inline constexpr std::size_t NumeroCampiCodice = 5;

struct ConfrontoCampo
{
    std::string atteso;   // what the person's data give (the check character: what the
                          // given code's own characters give)
    std::string trovato;  // what the given code holds, as written
    bool ok = false;      // the field belongs to the person
    bool storico = false; // the place code differs but is a former code of the same place
};

struct EsitoCorrispondenza
{
    // The refusal of the computation (its message, as Calcola shows it) or of the given code's
    // form (as Controlla shows it); empty when the two were compared.
    std::string rifiuto;
    EsitoCalcolo calcolo; // the computation, whatever came of it

    bool corrisponde = false;   // every field ok
    bool differenziato = false; // the given code holds substitution letters
    std::string atteso;         // the computed code (the base code)
    std::array<ConfrontoCampo, NumeroCampiCodice> campi;

    bool Confrontato() const { return rifiuto.empty(); }
    const ConfrontoCampo &Campo(CampoCodice campo) const
    {
        return campi[static_cast<std::size_t>(campo)];
    }
};

// Computes the code from `dati` (refusals as CalcolaCF), checks the form of `codice` as the
// code field's text (refusals as ControllaFormaCF), then compares them. `storia` tells former
// place codes; without it a different place code is always a difference.
EsitoCorrispondenza Corrispondenza(std::string_view codice, const DatiCalcolo &dati,
                                   const StoriaSigle *storia);

// The name of a field as the answers print it: "cognome", "nome", "data e sesso", "luogo",
// "carattere di controllo".
std::string_view NomeCampoCodice(CampoCodice campo);

// "ok", or "atteso X, trovato Y" for a field that differs.
std::string TestoConfronto(const ConfrontoCampo &confronto);

// One line of the differences: each field that differs as "nome: atteso X, trovato Y",
// and a former place code as "luogo: sigla storica dello stesso comune, attesa X,
// trovata Y", joined by "; ". Empty
// when there is nothing to tell.
std::string Differenze(const EsitoCorrispondenza &esito);
