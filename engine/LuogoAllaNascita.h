#pragma once

#include "Analisi.h"
#include "PeriodiLocalita.h"
#include "TabellaLocalita.h"

#include <string>
#include <string_view>
#include <vector>

// The place at the date of birth. A place code names a place only in its eras of existence,
// and a code holds only the last two digits of the year of birth: the person may be born in
// either century that is not in the future (a year above the current two-digit year only in
// the 1900s). All text is Windows-1252.

// The era of a place code that contains the date of birth under one reading of the year.
struct EpocaAllaNascita
{
    int anno = 0;          // the reading: four-digit year of birth
    std::string luogo;     // the name the place had then, trimmed
    std::string provincia; // its province then
    int dal = 0;           // first day of the era, YYYYMMDD
    int al = 0;            // last day, YYYYMMDD; GiornoSenzaFine while it exists
};

struct LuogoAllaNascita
{
    std::string sigla;        // the place code
    std::vector<int> nascite; // the dates of birth considered, YYYYMMDD, one per reading
    std::vector<EpocaAllaNascita> epoche; // per reading, the eras that contain its date
    bool storiaNota = false;              // the data knows eras of this code
    // Some era ends on or after the date of birth under at least one reading (a code issued
    // later may carry the place of that later date). True when the history knows no era of
    // the code or no date could be read: then nothing speaks against it.
    bool attribuibile = true;

    // Under no reading does an era contain the date of birth.
    bool Inesistente() const { return storiaNota && !nascite.empty() && epoche.empty(); }
};

// The four-digit years a two-digit year of a code may stand for, latest first: the current
// century's when it is not in the future, and always the century before.
std::vector<int> LettureAnno(int anno2, int annoCorrente);

// The place code `sigla` at the date of birth of a code: two-digit year, month, day. A
// reading under which the day does not exist (29 February of a common year) is left out.
LuogoAllaNascita LuogoAllaNascitaCF(const TabellaPeriodi &periodi, std::string_view sigla,
                                    int anno2, int mese, int giorno, int annoCorrente);
// The same for a whole date of birth (one reading).
LuogoAllaNascita LuogoAllaData(const TabellaPeriodi &periodi, std::string_view sigla, int anno,
                               int mese, int giorno);

// The place at the date of birth of an analysed code: its decoded date and the place code of
// its chosen row. Nothing is known (no readings) when the date or the place was not decoded.
LuogoAllaNascita LuogoAllaNascitaAnalisi(const TabelleLocalita &tabelle,
                                         const RisultatoAnalisi &analisi, int annoCorrente);

// The lines the details window shows for this after the place information; none when there is
// nothing to say: every reading finds the place under the name and province already shown.
std::vector<std::string> RigheAllaNascita(const LuogoAllaNascita &nascita,
                                          std::string_view luogoMostrato,
                                          std::string_view provinciaMostrata);

// The warning of a computation whose chosen place did not exist on the date of birth.
struct AvvisoNascita
{
    std::string testo;               // the warning in one paragraph; empty: nothing to warn
    std::vector<std::string> allora; // the places that existed there then: "NOME (PR) - X000"
    std::vector<std::string> righe;  // the same warning as lines of the details list
};

// The warning for place `sigla` chosen as `luogo` (`provincia`) for a birth on `nascita`
// (its only reading). The places of that time are found through the change history: the
// localities that became this one (for a birth before it began) or that it became (after it
// ceased), followed back or on until one existed on that date. A history file that cannot be
// read fails with which file and why; the warning then names no place.
EsitoFile AvvisoLuogoAllaNascita(const TabelleLocalita &tabelle, const LuogoAllaNascita &nascita,
                                 std::string_view luogo, std::string_view provincia,
                                 AvvisoNascita &avviso);
