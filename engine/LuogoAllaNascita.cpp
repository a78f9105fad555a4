/*
 * Works out which place a place code named on a date of birth and builds the text shown about it.
 * Cerca tries each reading of the year (two for a two-digit year through LettureAnno, one for a
 * whole date), keeps the valid dates and the eras of the code that contain them, and decides
 * attribuibile. RigheAllaNascita turns that result into detail lines only when it adds something
 * to what is already shown. AvvisoLuogoAllaNascita, for a place that did not exist on the day,
 * reads the change history as links and follows them to the places that did exist then, building
 * both a one-paragraph warning and wrapped lines.
 */
#include "LuogoAllaNascita.h"

#include <algorithm>
#include <set>

#include "StoricoLocalita.h"
#include "Testo.h"

namespace {

// The width of the details list in characters of its fixed-pitch font, less a margin.
constexpr std::size_t LarghezzaRiga = 44;

// A text split into lines of at most LarghezzaRiga characters at blanks, each line after the
// first indented like the list's own paragraphs.
std::vector<std::string> Capoversi(std::string_view testo, std::string_view primo,
                                   std::string_view seguenti)
{
    // Greedy wrap: a line is closed only when it already holds a word, so a word longer than
    // LarghezzaRiga stands alone on its line. E.g. with a one-blank prefix, a line of 40
    // characters cannot take a 5-letter word (40 + 1 + 5 = 46 > 44), so the word opens the next
    // line after seguenti. Text with no words gives no lines, not even the prefix.
    std::vector<std::string> righe;
    std::string riga(primo);
    bool vuota = true;
    std::size_t i = 0;
    while (i < testo.size()) {
        // find returns npos on the last word; the min clamps it to the end, and i then moves past
        // the size, ending the loop. Repeated blanks give empty words, which are skipped.
        const std::size_t fine = std::min(testo.find(' ', i), testo.size());
        const std::string_view parola = testo.substr(i, fine - i);
        i = fine + 1;
        if (parola.empty())
            continue;
        if (!vuota && riga.size() + 1 + parola.size() > LarghezzaRiga) {
            righe.push_back(riga);
            riga.assign(seguenti);
            vuota = true;
        }
        if (!vuota)
            riga += ' ';
        riga += parola;
        vuota = false;
    }
    if (!vuota)
        righe.push_back(riga);
    return righe;
}

std::string NomeEpoca(const EpocaSigla &e)
{
    return std::string(Rifila(e.Nome()));
}

std::string Luogo(std::string_view nome, std::string_view provincia)
{
    return std::string(nome) + " (" + std::string(provincia) + ")";
}

// The change history as links between place codes: for every row flagged "O", "V" or "A",
// its code and the code of its successor.
struct Legame
{
    std::string da;
    std::string a;
};

EsitoFile LeggiLegami(const TabelleLocalita &tabelle, std::vector<Legame> &legami)
{
    const TabellaComuni &comuni = tabelle.comuni;
    // History rows are matched to municipality rows by their index, and history rows beyond the
    // table are ignored. The successor code is read at a fixed offset of the history line, and a
    // row whose successor equals its own code adds no link.
    return LeggiFileTabella(tabelle.PercorsoStorico(), DatiStorico,
                            [&](int riga, std::string_view storico) {
                                if (riga >= comuni.Righe())
                                    return;
                                const RigaComune &r = comuni.Riga(riga);
                                const char flag = r.Variazione();
                                if (flag != 'O' && flag != 'V' && flag != 'A')
                                    return;
                                const std::string_view verso = storico.substr(36, 4);
                                if (verso != r.Sigla())
                                    legami.push_back({std::string(r.Sigla()), std::string(verso)});
                            });
}

// The places that existed on `giorno` where `sigla` was later (indietro) or earlier: the
// codes linked to it by the history, followed on while they did not exist that day either.
void LuoghiAllora(const TabellaPeriodi &periodi, const std::vector<Legame> &legami,
                  const std::string &sigla, int giorno, bool indietro, std::set<std::string> &visti,
                  std::vector<std::string> &luoghi)
{
    // visti guards against cycles and repeats: a code already reached is never expanded again.
    if (!visti.insert(sigla).second)
        return;
    for (const Legame &l : legami) {
        // Going back (a birth before the place began) follows links that end at sigla to their
        // starting code; going forward follows links that start at sigla to their end.
        const std::string &vicino = indietro ? l.da : l.a;
        if ((indietro ? l.a : l.da) != sigla || visti.contains(vicino))
            continue;
        const auto epoche = periodi.Epoche(vicino);
        bool trovato = false;
        // oltre starts true only when the neighbour has eras, and stays true only if every era
        // lies wholly beyond the day in the search direction (all begin after it going back, all
        // end before it going forward); only then is the search continued through that neighbour.
        bool oltre = !epoche.empty();
        for (const EpocaSigla &e : epoche) {
            if (e.Contiene(giorno)) {
                const std::string riga = RigaLocalita(NomeEpoca(e), e.Provincia(), e.Sigla());
                // A place reached through two links is listed once.
                if (std::find(luoghi.begin(), luoghi.end(), riga) == luoghi.end())
                    luoghi.push_back(riga);
                trovato = true;
            }
            oltre = oltre && (indietro ? e.dal > giorno : e.al < giorno);
        }
        if (!trovato && oltre)
            LuoghiAllora(periodi, legami, vicino, giorno, indietro, visti, luoghi);
    }
}

} // namespace

// E.g. with annoCorrente 2024: anno2 23 gives 2023 then 1923; anno2 25 gives 2025, which is in the
// future, so only 1925.
std::vector<int> LettureAnno(int anno2, int annoCorrente)
{
    std::vector<int> anni;
    const int anno = annoCorrente / 100 * 100 + anno2;
    if (anno <= annoCorrente)
        anni.push_back(anno);
    anni.push_back(anno - 100);
    return anni;
}

namespace {

LuogoAllaNascita Cerca(const TabellaPeriodi &periodi, std::string_view sigla,
                       const std::vector<int> &anni, int mese, int giorno)
{
    LuogoAllaNascita esito;
    esito.sigla.assign(sigla);
    const auto epoche = periodi.Epoche(sigla);
    esito.storiaNota = !epoche.empty();
    bool dopo = false;
    for (int anno : anni) {
        // Dates are YYYYMMDD integers, e.g. 5 March 1960 is 19600305; a reading before year 1 or
        // on a day that does not exist is skipped and left out of nascite.
        const int nascita = anno * 10000 + mese * 100 + giorno;
        if (anno < 1 || !GiornoValido(nascita))
            continue;
        esito.nascite.push_back(nascita);
        for (const EpocaSigla &e : epoche) {
            if (e.Contiene(nascita))
                esito.epoche.push_back(
                    {anno, NomeEpoca(e), std::string(e.Provincia()), e.dal, e.al});
            // Set by any era ending on or after any valid reading, not only by the eras that
            // contain it.
            dopo = dopo || e.al >= nascita;
        }
    }
    // False only when eras are known, at least one date was read and every era ended before every
    // reading.
    esito.attribuibile = !esito.storiaNota || esito.nascite.empty() || dopo;
    return esito;
}

} // namespace

LuogoAllaNascita LuogoAllaNascitaCF(const TabellaPeriodi &periodi, std::string_view sigla,
                                    int anno2, int mese, int giorno, int annoCorrente)
{
    return Cerca(periodi, sigla, LettureAnno(anno2, annoCorrente), mese, giorno);
}

LuogoAllaNascita LuogoAllaData(const TabellaPeriodi &periodi, std::string_view sigla, int anno,
                               int mese, int giorno)
{
    return Cerca(periodi, sigla, {anno}, mese, giorno);
}

LuogoAllaNascita LuogoAllaNascitaAnalisi(const TabelleLocalita &tabelle,
                                         const RisultatoAnalisi &analisi, int annoCorrente)
{
    // The decoded date is "DD/MM/YY"; the chosen row gives the place code.
    const std::string &d = analisi.data;
    // Two decimal digits at i as a number, or -1 when either is not a digit or i + 1 is out of
    // range; in DD/MM/YY positions 0, 3 and 6 hold day, month and two-digit year.
    auto cifre = [&](std::size_t i) {
        return i + 1 < d.size() && d[i] >= '0' && d[i] <= '9' && d[i + 1] >= '0' && d[i + 1] <= '9'
                   ? (d[i] - '0') * 10 + (d[i + 1] - '0')
                   : -1;
    };
    // Without a valid row or a well-formed date, only the place code (when the row is valid) is
    // kept: no readings and storiaNota false, so nothing speaks for or against the place.
    if (analisi.riga < 0 || analisi.riga >= tabelle.comuni.Righe() || d.size() != 8 ||
        cifre(0) < 0 || cifre(3) < 0 || cifre(6) < 0) {
        LuogoAllaNascita ignoto;
        if (analisi.riga >= 0 && analisi.riga < tabelle.comuni.Righe())
            ignoto.sigla.assign(tabelle.comuni.Riga(analisi.riga).Sigla());
        return ignoto;
    }
    return LuogoAllaNascitaCF(tabelle.periodi, tabelle.comuni.Riga(analisi.riga).Sigla(), cifre(6),
                              cifre(3), cifre(0), annoCorrente);
}

std::vector<std::string> RigheAllaNascita(const LuogoAllaNascita &nascita,
                                          std::string_view luogoMostrato,
                                          std::string_view provinciaMostrata)
{
    // Nothing to say when the history knows no era of the code or no date was read.
    if (!nascita.storiaNota || nascita.nascite.empty())
        return {};
    // Lines are needed when the code cannot belong to the person, when some reading has no era, or
    // when some era names the place under a trimmed name or province other than the ones shown.
    bool daDire = !nascita.attribuibile;
    for (int giorno : nascita.nascite) {
        const bool conEpoca =
            std::any_of(nascita.epoche.begin(), nascita.epoche.end(),
                        [&](const EpocaAllaNascita &e) { return e.anno == giorno / 10000; });
        daDire = daDire || !conEpoca;
    }
    for (const EpocaAllaNascita &e : nascita.epoche)
        daDire =
            daDire || e.luogo != Rifila(luogoMostrato) || e.provincia != Rifila(provinciaMostrata);
    if (!daDire)
        return {};

    std::vector<std::string> righe = {"LUOGO ALLA DATA DI NASCITA:", ""};
    bool senzaEpoca = false;
    // Each reading gives a pair of lines per era containing it or, with no era, a two-line note
    // that the code was not in use; an open-ended era (GiornoSenzaFine) prints only its start.
    for (int giorno : nascita.nascite) {
        const int anno = giorno / 10000;
        bool conEpoca = false;
        for (const EpocaAllaNascita &e : nascita.epoche) {
            if (e.anno != anno)
                continue;
            conEpoca = true;
            righe.push_back(" - nascita del " + GiornoTesto(giorno) + ": " +
                            Luogo(e.luogo, e.provincia));
            righe.push_back(
                "   (dal " + GiornoTesto(e.dal) +
                (e.al == GiornoSenzaFine ? std::string(")") : " al " + GiornoTesto(e.al) + ")"));
        }
        if (!conEpoca) {
            senzaEpoca = true;
            righe.push_back(" - nascita del " + GiornoTesto(giorno) + ": la sigla");
            righe.push_back("   " + nascita.sigla + " non era in uso in quella data");
        }
    }
    righe.emplace_back();
    // A code that cannot belong to the person outranks the note about a later-issued code; when
    // every reading has an era no paragraph follows the blank line.
    if (!nascita.attribuibile) {
        for (std::string &r :
             Capoversi("La sigla " + nascita.sigla +
                           " non pu\xF2 appartenere a questa persona: il luogo aveva cessato di "
                           "esistere prima della data di nascita.",
                       " ", " "))
            righe.push_back(std::move(r));
    } else if (senzaEpoca) {
        for (std::string &r : Capoversi("Un codice rilasciato dopo la nascita pu\xF2 riportare il "
                                        "luogo esistente in quel momento.",
                                        " ", " "))
            righe.push_back(std::move(r));
    }
    return righe;
}

EsitoFile AvvisoLuogoAllaNascita(const TabelleLocalita &tabelle, const LuogoAllaNascita &nascita,
                                 std::string_view luogo, std::string_view provincia,
                                 AvvisoNascita &avviso)
{
    // Reset first, so for a place that existed on the day avviso comes back empty and std::nullopt
    // is returned without reading the history.
    avviso = {};
    if (!nascita.Inesistente())
        return std::nullopt;
    // Only the first reading is used, since this warning is for a single whole date.
    const int giorno = nascita.nascite.front();
    const auto epoche = tabelle.periodi.Epoche(nascita.sigla);
    // Inesistente needs eras of this code in the same periods, so these tests are never vacuously
    // true; with eras on both sides of the day neither holds and no history search is made.
    const bool prima = std::all_of(epoche.begin(), epoche.end(),
                                   [&](const EpocaSigla &e) { return e.dal > giorno; });
    const bool dopo = std::all_of(epoche.begin(), epoche.end(),
                                  [&](const EpocaSigla &e) { return e.al < giorno; });

    std::vector<Legame> legami;
    const EsitoFile errore = LeggiLegami(tabelle, legami);
    // A history read error still leaves a warning, only without places; the error is returned at
    // the end.
    if (!errore && (prima || dopo)) {
        std::set<std::string> visti;
        LuoghiAllora(tabelle.periodi, legami, nascita.sigla, giorno, prima, visti, avviso.allora);
    }

    // A foreign state (province "EE") was followed or preceded by a state, not a municipality.
    const std::string quale = Rifila(provincia) == "EE" ? "lo stato" : "il comune";
    // The latest end of any era: the day the place ceased when dopo holds.
    int cessato = 0;
    for (const EpocaSigla &e : epoche)
        cessato = std::max(cessato, e.al);
    std::string testo = "Attenzione: " + Luogo(Rifila(luogo), Rifila(provincia));
    if (prima)
        testo += " non esisteva alla data di nascita (" + GiornoTesto(giorno) + "): esiste dal " +
                 GiornoTesto(epoche.front().dal) +
                 ". Il codice di chi vi \xE8 nato prima riporta " + quale + " di allora";
    else if (dopo)
        testo += " non esisteva pi\xF9 alla data di nascita (" + GiornoTesto(giorno) +
                 "): ha cessato di esistere il " + GiornoTesto(cessato) +
                 ". Il codice di chi vi \xE8 nato dopo riporta " + quale + " di allora";
    else
        testo += " non esisteva alla data di nascita (" + GiornoTesto(giorno) +
                 "). Il codice di chi vi \xE8 nato allora riporta " + quale + " di quel periodo";
    avviso.righe = {"LUOGO ALLA DATA DI NASCITA:", ""};
    // The paragraph ends with a colon when places follow on their own indented lines, a period
    // otherwise; testo gets its own list of places only after these lines are built.
    for (std::string &r : Capoversi(testo + (avviso.allora.empty() ? "." : ":"), " ", " "))
        avviso.righe.push_back(std::move(r));
    for (const std::string &luogo : avviso.allora)
        avviso.righe.push_back("   " + luogo);
    if (!avviso.allora.empty()) {
        testo += ": ";
        // Joined as "A, B o C": commas between places, "o" before the last; a single place is
        // written alone.
        for (std::size_t i = 0; i < avviso.allora.size(); ++i)
            testo += (i == 0 ? "" : i + 1 < avviso.allora.size() ? ", " : " o ") + avviso.allora[i];
    }
    testo += '.';
    avviso.testo = testo;
    return errore;
}
