/*
 * Computes the fiscal code and runs the Calcola command's checks. CalcolaCF trims and normalises
 * surname and name, then checks sex, place, place code, province and date in a fixed order, and
 * returns at the first failure through Rifiuto, which fills in the message, the focus field and
 * the report height. On success ComponiCodice joins the three-letter parts, the date and sex
 * characters and the place code, and adds the check character; FormaVisualizzata builds the
 * grouped display text. The only shared state is the constant tables of Calcolo.h.
 */
#include "Calcolo.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "TabellaLocalita.h"
#include "Testo.h"

namespace {

// Message texts of the Calcola command.
constexpr std::string_view TestoCognomeCorto =
    "Il Cognome non \xE8 valido.\nDeve contenere almeno 2 caratteri.";
constexpr std::string_view TestoCognomeCaratteri =
    "Il Cognome contiene caratteri non validi.\n\nI caratteri ammessi sono:\nA-Z\n"
    "\xC0 \xC1 \xC2 \xC3 \xC4 \xC5 \xC7 \xC8 \xC9 \xCA \xCB \xCC \xCD \xCE \xCF \xD1 \xD2 \xD3 "
    "\xD4 \xD5 \xD6\n\xD9 \xDA \xDB \xDC \xDD  \nspazio    \napostrofo ";
constexpr std::string_view TestoNomeCorto =
    "Il Nome non \xE8 valido.\nDeve contenere almeno 2 caratteri.";
constexpr std::string_view TestoNomeCaratteri =
    "Il Nome contiene caratteri non validi.\n\nI caratteri ammessi sono:\nA-Z\n"
    "\xC0 \xC1 \xC2 \xC3 \xC4 \xC5 \xC7 \xC8 \xC9 \xCA \xCB \xCC \xCD \xCE \xCF \xD1 \xD2 \xD3 "
    "\xD4 \xD5 \xD6\n\xD9 \xDA \xDB \xDC \xDD  \nspazio    \napostrofo ";
constexpr std::string_view TestoSesso = "Indicare il sesso";
constexpr std::string_view TestoLuogoNonScelto = "Selezionare il Luogo di Nascita.";
constexpr std::string_view TestoSiglaMancante = "Luogo di nascita inesistente";
constexpr std::string_view TestoProvinciaMancante = "Provincia inesistente";
constexpr std::string_view TestoData = "Data non valida";

// Heights of the exception report window for the messages that need them.
constexpr int AltezzaNormale = 132;
constexpr int AltezzaCaratteri = 200;

// A name is cut to this many characters after trimming, and then trimmed again.
constexpr std::size_t MassimoNominativo = 255;

// Only the five plain capital vowels count, so every other letter, Y included, is taken as a
// consonant.
bool Vocale(char c)
{
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
}

// The consonants (at most four) and the vowels (at most three) of a normalised text, in order.
struct Lettere
{
    char consonanti[4];
    char vocali[3];
    int c = 0;
    int v = 0;
};

Lettere DividiLettere(std::string_view testo)
{
    // Letters past the limits are dropped; four consonants are kept so that ParteNome can take the
    // fourth. Example: "ROSSI" gives consonants R, S, S and vowels O, I.
    Lettere l;
    for (const char ch : testo) {
        if (Vocale(ch)) {
            if (l.v < 3)
                l.vocali[l.v++] = ch;
        } else if (l.c < 4) {
            l.consonanti[l.c++] = ch;
        }
    }
    return l;
}

// Consonants first, then vowels, then the filler "X", three letters in all.
std::string TreLettere(const Lettere &l, int consonanti)
{
    // Takes the first `consonanti` consonants, then vowels, then pads with X until there are
    // three. Example: "ROSSI" gives "RSS"; "FO" gives "FOX".
    std::string parte;
    for (int i = 0; i < consonanti && parte.size() < 3; ++i)
        parte += l.consonanti[i];
    for (int i = 0; i < l.v && parte.size() < 3; ++i)
        parte += l.vocali[i];
    while (parte.size() < 3)
        parte += 'X';
    return parte;
}

void SaltaSpazi(std::string_view testo, std::size_t &i)
{
    while (i < testo.size() && testo[i] == ' ')
        ++i;
}

// A run of decimal digits; false when there is none. Large values saturate.
bool LeggiNumero(std::string_view testo, std::size_t &i, int &valore)
{
    const std::size_t inizio = i;
    long long v = 0;
    while (i < testo.size() && testo[i] >= '0' && testo[i] <= '9') {
        // The cap stops the int from overflowing; a capped value then fails the day, month or year
        // range checks in LeggiData.
        v = std::min<long long>(v * 10 + (testo[i] - '0'), 1000000);
        ++i;
    }
    valore = static_cast<int>(v);
    return i > inizio;
}

bool LeggiSeparatore(std::string_view testo, std::size_t &i)
{
    // Blanks before the slash are skipped here; blanks after it are left for the caller's
    // SaltaSpazi.
    SaltaSpazi(testo, i);
    if (i >= testo.size() || testo[i] != '/')
        return false;
    ++i;
    return true;
}

void DueCifre(std::string &testo, int valore)
{
    // Only the last two decimal digits are written: 5 gives "05", and 123 gives "23".
    testo += static_cast<char>('0' + valore / 10 % 10);
    testo += static_cast<char>('0' + valore % 10);
}

// Builds a refusal whose message comes from MessaggioCalcolo; an `altezza` of 0 leaves the report
// height unchanged, which is how CognomeCorto is reported.
EsitoCalcolo Rifiuto(RifiutoCalcolo rifiuto, CampoCalcolo fuoco, int altezza)
{
    EsitoCalcolo esito;
    esito.rifiuto = rifiuto;
    esito.messaggio = std::string(MessaggioCalcolo(rifiuto));
    esito.fuoco = fuoco;
    esito.altezzaRapporto = altezza;
    return esito;
}

} // namespace

int MeseDaLettera(char lettera)
{
    // The month is the table position plus one: 'H' sits at index 5, so it gives 6.
    for (std::size_t i = 0; i < TabellaMesi.size(); ++i) {
        if (TabellaMesi[i] == lettera)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

char CarattereDiControllo(std::string_view testo)
{
    // The expanded tables make a byte outside "0".."9" and "A".."Z" add 0, so no lookup can miss.
    // A sum of 30 gives 30 % 26 = 4, which is 'E'.
    const auto &dispari = ValoriDispari.valore;
    const auto &pari = ValoriPari.valore;
    int somma = 0;
    const std::size_t fine = std::min<std::size_t>(testo.size(), 15);
    for (std::size_t i = 0; i < fine; ++i) {
        const auto c = static_cast<unsigned char>(testo[i]);
        // Position i + 1: odd positions are the even indexes.
        somma += (i % 2 == 0) ? dispari[c] : pari[c];
    }
    return static_cast<char>('A' + somma % 26);
}

int AnnoCorrente()
{
    const std::time_t adesso = std::time(nullptr);
    std::tm locale{};
    // localtime_r is the POSIX reentrant call; tm_year counts years from 1900.
    localtime_r(&adesso, &locale);
    return locale.tm_year + 1900;
}

std::optional<Data> LeggiData(std::string_view testo, int annoCorrente)
{
    std::size_t i = 0;
    Data data;
    SaltaSpazi(testo, i);
    if (!LeggiNumero(testo, i, data.giorno) || !LeggiSeparatore(testo, i))
        return std::nullopt;
    SaltaSpazi(testo, i);
    if (!LeggiNumero(testo, i, data.mese) || !LeggiSeparatore(testo, i))
        return std::nullopt;
    SaltaSpazi(testo, i);
    if (!LeggiNumero(testo, i, data.anno))
        return std::nullopt;
    SaltaSpazi(testo, i);
    if (i != testo.size())
        return std::nullopt;
    // Any year value up to 99 is moved into the current century, whatever digits were typed: with
    // 2024, both "85" and "0085" become 2085.
    if (data.anno <= 99)
        data.anno += annoCorrente / 100 * 100;
    if (data.mese < 1 || data.mese > 12 || data.anno < 1 || data.anno > 9999)
        return std::nullopt;
    // The day is checked only after month and year are in range, so leap years count: 29/02/2023
    // is refused and 29/02/2024 is accepted.
    if (data.giorno < 1 || data.giorno > GiorniDelMese(data.mese, data.anno))
        return std::nullopt;
    return data;
}

bool DataValida(std::string_view testo, int annoCorrente)
{
    return LeggiData(testo, annoCorrente).has_value();
}

std::string RifilaNominativo(std::string_view testo)
{
    testo = Rifila(testo);
    return std::string(Rifila(testo.substr(0, MassimoNominativo)));
}

std::optional<std::string> NormalizzaNominativo(std::string_view testo)
{
    std::string risultato;
    // Blanks and apostrophes are skipped before folding; any other byte that is not a capital
    // after folding, such as a lower-case letter, refuses the whole text.
    risultato.reserve(testo.size());
    for (char c : testo) {
        if (c == ' ' || c == '\'')
            continue;
        for (const auto &voce : TabellaAccenti) {
            if (c == voce.accentata) {
                c = voce.base;
                break;
            }
        }
        if (c < 'A' || c > 'Z')
            return std::nullopt;
        risultato += c;
    }
    // Fewer than two letters fit no row of the letter tables: refused like a bad character.
    if (risultato.size() < 2)
        return std::nullopt;
    return risultato;
}

std::string ParteCognome(std::string_view normalizzato)
{
    const Lettere l = DividiLettere(normalizzato);
    return TreLettere(l, l.c);
}

std::string ParteNome(std::string_view normalizzato)
{
    Lettere l = DividiLettere(normalizzato);
    // Example: "FRANCESCO" keeps the consonants F, R, N, C, and the first, third and fourth give
    // "FNC".
    if (l.c >= 4) {
        // Four or more consonants: the first, the third and the fourth.
        const char scelte[3] = {l.consonanti[0], l.consonanti[2], l.consonanti[3]};
        return std::string(scelte, 3);
    }
    return TreLettere(l, l.c);
}

std::string DataNormale(const Data &data)
{
    std::string testo;
    DueCifre(testo, data.giorno);
    testo += '/';
    DueCifre(testo, data.mese);
    testo += '/';
    // Century and year are written as two pairs, so the year always has four digits: 1985 gives
    // "19" then "85".
    DueCifre(testo, data.anno / 100);
    DueCifre(testo, data.anno % 100);
    return testo;
}

std::string ComponiCodice(std::string_view parteCognome, std::string_view parteNome,
                          const Data &data, char sesso, std::string_view sigla)
{
    std::string codice;
    codice.reserve(16);
    codice += parteCognome;
    codice += parteNome;
    // The month index needs mese in 1..12, which LeggiData ensures; for sex "F" the day gains 40,
    // so 12 becomes "52".
    DueCifre(codice, data.anno % 100);
    codice += TabellaMesi[static_cast<std::size_t>(data.mese - 1)];
    DueCifre(codice, data.giorno + (sesso == 'F' ? 40 : 0));
    codice += sigla;
    // The check character is computed over the 15 characters appended so far. This assumes
    // three-letter parts and a four-character place code.
    codice += CarattereDiControllo(codice);
    return codice;
}

std::string FormaVisualizzata(std::string_view codice)
{
    std::string testo(codice.substr(0, 3));
    testo += ' ';
    testo += Sottotesto(codice, 3, 3);
    testo += ' ';
    testo += Sottotesto(codice, 6, 5);
    testo += ' ';
    testo += Sottotesto(codice, 11, 5);
    return testo;
}

std::string CodiceDaVisualizzato(std::string_view visualizzato)
{
    // The inverse of FormaVisualizzata: it skips the separators at offsets 3, 7 and 13.
    std::string codice(Sottotesto(visualizzato, 0, 3));
    codice += Sottotesto(visualizzato, 4, 3);
    codice += Sottotesto(visualizzato, 8, 5);
    codice += Sottotesto(visualizzato, 14, 5);
    return codice;
}

std::string_view MessaggioCalcolo(RifiutoCalcolo rifiuto)
{
    switch (rifiuto) {
    case RifiutoCalcolo::Nessuno:
        return {};
    case RifiutoCalcolo::CognomeCorto:
        return TestoCognomeCorto;
    case RifiutoCalcolo::CognomeCaratteri:
        return TestoCognomeCaratteri;
    case RifiutoCalcolo::NomeCorto:
        return TestoNomeCorto;
    case RifiutoCalcolo::NomeCaratteri:
        return TestoNomeCaratteri;
    case RifiutoCalcolo::SessoMancante:
        return TestoSesso;
    case RifiutoCalcolo::LuogoNonScelto:
        return TestoLuogoNonScelto;
    case RifiutoCalcolo::SiglaMancante:
        return TestoSiglaMancante;
    case RifiutoCalcolo::ProvinciaMancante:
        return TestoProvinciaMancante;
    case RifiutoCalcolo::DataNonValida:
        return TestoData;
    }
    // Reached only for a value outside the enumerators, which yields an empty message.
    return {};
}

EsitoCalcolo CalcolaCF(const DatiCalcolo &dati)
{
    // A year of zero or below falls back to the clock.
    const int anno = dati.annoCorrente > 0 ? dati.annoCorrente : AnnoCorrente();

    // The length counts blanks and apostrophes inside the text; they go only afterwards.
    const std::string cognome = RifilaNominativo(dati.cognome);
    if (cognome.size() < 2)
        return Rifiuto(RifiutoCalcolo::CognomeCorto, CampoCalcolo::Cognome, 0);
    // Normalisation can still refuse a text that passed the length check: "A '" has three
    // characters but leaves only "A", so it gets the characters message and not the short one.
    const auto cognomeNormale = NormalizzaNominativo(cognome);
    if (!cognomeNormale)
        return Rifiuto(RifiutoCalcolo::CognomeCaratteri, CampoCalcolo::Cognome, AltezzaCaratteri);

    const std::string nome = RifilaNominativo(dati.nome);
    if (nome.size() < 2)
        return Rifiuto(RifiutoCalcolo::NomeCorto, CampoCalcolo::Nome, AltezzaNormale);
    const auto nomeNormale = NormalizzaNominativo(nome);
    if (!nomeNormale)
        return Rifiuto(RifiutoCalcolo::NomeCaratteri, CampoCalcolo::Nome, AltezzaCaratteri);

    // From here on the report window is back at its normal height.
    const std::string_view sesso = Rifila(dati.sesso);
    // Only emptiness is checked here; at the end, any value other than "F" is treated as 'M'.
    if (sesso.empty()) {
        auto esito = Rifiuto(RifiutoCalcolo::SessoMancante, CampoCalcolo::Sesso, AltezzaNormale);
        esito.svuotaSesso = true;
        return esito;
    }

    // With no place chosen, the place text is written back trimmed and the list is shown again.
    if (!dati.luogoScelto) {
        auto esito =
            Rifiuto(RifiutoCalcolo::LuogoNonScelto, CampoCalcolo::LuogoDiNascita, AltezzaNormale);
        esito.svuotaProvincia = true;
        esito.riscriviLuogo = true;
        esito.luogo = std::string(Rifila(dati.luogo));
        esito.mostraLuogo = true;
        esito.mostraLista = true;
        return esito;
    }

    // Place code and province are checked only for being blank after trimming, not against the
    // table.
    const std::string_view sigla = Rifila(dati.sigla);
    if (sigla.empty()) {
        auto esito =
            Rifiuto(RifiutoCalcolo::SiglaMancante, CampoCalcolo::LuogoDiNascita, AltezzaNormale);
        esito.mostraLuogo = true;
        return esito;
    }
    if (Rifila(dati.provincia).empty()) {
        auto esito = Rifiuto(RifiutoCalcolo::ProvinciaMancante, CampoCalcolo::LuogoDiNascita,
                             AltezzaNormale);
        esito.mostraLuogo = true;
        return esito;
    }

    // The appended blank is taken up by the trailing-blank rule and changes no outcome; an
    // unfilled field such as "  /  /    " fails at its first number.
    const auto data = LeggiData(dati.data + ' ', anno);
    if (!data)
        return Rifiuto(RifiutoCalcolo::DataNonValida, CampoCalcolo::DataNascita, AltezzaNormale);

    EsitoCalcolo esito;
    esito.altezzaRapporto = AltezzaNormale;
    esito.data = DataNormale(*data);
    // An empty change flag becomes a blank.
    esito.variazione = dati.variazione.empty() ? ' ' : dati.variazione[0];
    esito.codice = ComponiCodice(ParteCognome(*cognomeNormale), ParteNome(*nomeNormale), *data,
                                 sesso == "F" ? 'F' : 'M', sigla);
    esito.visualizzato = FormaVisualizzata(esito.codice);
    return esito;
}
