/*
 * Checks sixteen-character Codici Fiscali and describes what they hold. EsaminaCodice is the one
 * full examination: it decodes year, month, day and sex (reading substitution letters at digit
 * positions as digits), resolves the place code through a lookup it is given, and sets one error
 * flag per failed part. ScriviRapporto and CompilaRisultato turn the resulting VerdettoCF into
 * Italian report lines and a result record. AnalizzatoreCF serves batches: its constructor
 * precomputes days per month and a packed place index, and Verifica tries the form checks, then a
 * lookup-only path, then the full examination. After construction an AnalizzatoreCF is only read.
 */
#include "Analisi.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Omocodia.h"
#include "Testo.h"

namespace {

// --- Messages of the form checks ---

constexpr std::string_view TestoVuoto = "Nessun Codice Fiscale immesso !";
constexpr std::string_view TestoLunghezza =
    "Il codice fiscale deve essere di 16\ncaratteri e non deve contenere spazi.";
constexpr std::string_view TestoCaratteri = "Sono ammessi solo i \ncaratteri da 0 a 9 e \nda A a Z";

// "In posizione " + p + " vi è un carattere\nspazio o vuoto non consentito." for p = 1..16,
// built once so that the batch can hand out a view of it.
const std::array<std::string, 16> &TestiSpazio()
{
    // A function-local static is initialised once, on first call, even when several threads call
    // at the same time, so the views handed out by Messaggio stay valid for the rest of the
    // program.
    static const std::array<std::string, 16> testi = [] {
        std::array<std::string, 16> t;
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = "In posizione " + std::to_string(i + 1) +
                   " vi \xE8 un carattere\nspazio o vuoto non consentito.";
        return t;
    }();
    return testi;
}

// --- Character classes, one lookup per byte ---

struct Classi
{
    std::array<std::int8_t, 256> cifra{};    // digit value, -1 otherwise
    std::array<std::int8_t, 256> omocodia{}; // digit of a substitution letter, -1 otherwise
    std::array<std::uint8_t, 256> mese{};    // month of a month letter, 0 otherwise
    std::array<bool, 256> lettera{};         // "A".."Z"
    std::array<bool, 256> ammesso{};         // "A".."Z" and "0".."9"
};

// Evaluated at compile time into Classe. Entries are -1 for cifra and omocodia and zero or false
// for the rest, except the characters set below.
constexpr Classi CreaClassi()
{
    Classi c;
    for (int i = 0; i < 256; ++i) {
        c.cifra[i] = -1;
        c.omocodia[i] = -1;
    }
    for (int d = 0; d < 10; ++d) {
        c.cifra['0' + d] = static_cast<std::int8_t>(d);
        c.ammesso['0' + d] = true;
        // The substitution letter of digit d maps back to d, so one lookup turns a differentiated
        // character into its digit.
        c.omocodia[static_cast<unsigned char>(TabellaOmocodia[d])] = static_cast<std::int8_t>(d);
    }
    for (int l = 'A'; l <= 'Z'; ++l) {
        c.lettera[l] = true;
        c.ammesso[l] = true;
    }
    // Each month letter maps to its month number from 1 to 12; 0 is left to mean "no month".
    for (int m = 0; m < 12; ++m)
        c.mese[static_cast<unsigned char>(TabellaMesi[m])] = static_cast<std::uint8_t>(m + 1);
    return c;
}

constexpr Classi Classe = CreaClassi();

// Returns -1 for anything but '0'..'9'. Callers test the sign, or OR several results together,
// since any -1 makes the OR negative.
inline int Cifra(char c)
{
    return Classe.cifra[static_cast<unsigned char>(c)];
}

// The digit positions (from 0) that a differentiated code may hold as letters.
constexpr std::array<int, 7> IndiciCifre = {6, 7, 9, 10, 12, 13, 14};

// A lower value wins in SceltaRiga: a blank change flag first, then O, P, A, V. Any other flag
// gives -1, and SceltaRiga never picks that row.
constexpr int Priorita(char variazione)
{
    switch (variazione) {
    case ' ':
        return 0;
    case 'O':
        return 1;
    case 'P':
        return 2;
    case 'A':
        return 3;
    case 'V':
        return 4;
    default:
        return -1;
    }
}

// --- The examination, shared by every entry point; `rigaDi` resolves a place code ---

template <typename CercaRiga>
VerdettoCF EsaminaCodice(std::string_view codice, int annoCorrente, const CercaRiga &rigaDi)
{
    VerdettoCF v;
    // A longer input contributes only its first 16 bytes; a shorter one is padded with spaces.
    // Either way, every position read below exists.
    if (codice.size() >= 16) {
        std::memcpy(v.originale.data(), codice.data(), 16);
    } else {
        v.originale.fill(' ');
        std::memcpy(v.originale.data(), codice.data(), codice.size());
    }
    // Substitutions are made only in lavoro. originale keeps the characters as typed, for the
    // report and for the check character.
    v.lavoro = v.originale;
    const char *orig = v.originale.data();
    char *in = v.lavoro.data();
    std::uint16_t errori = 0;

    // Tested on the original characters: a digit among the first six is an error even if it could
    // be a substitution.
    for (int i = 0; i < 6; ++i) {
        if (!Classe.lettera[static_cast<unsigned char>(orig[i])]) {
            errori |= ErroreLettere;
            break;
        }
    }

    int sostituzioni = 0;
    // Only these seven positions may hold substitution letters. Each one found is replaced by its
    // digit and counted; the count later decides whether the report adds its note on
    // differentiated codes.
    for (const int i : IndiciCifre) {
        const int d = Classe.omocodia[static_cast<unsigned char>(in[i])];
        if (d >= 0) {
            in[i] = static_cast<char>('0' + d);
            ++sostituzioni;
        }
    }
    v.sostituzioni = static_cast<std::uint8_t>(sostituzioni);

    const int a1 = Cifra(in[6]);
    const int a2 = Cifra(in[7]);
    if (a1 < 0 || a2 < 0)
        errori |= ErroreAnno;

    const int mese = Classe.mese[static_cast<unsigned char>(in[8])];
    if (mese == 0)
        errori |= ErroreMese;

    // Written without branches on the sex, which a batch of codes cannot predict.
    int giorno = 0;
    const int g1 = Cifra(in[9]);
    const int g2 = Cifra(in[10]);
    // Both digits are valid only when neither is -1; -1 has its sign bit set, so the OR of any -1
    // is negative.
    if ((g1 | g2) >= 0) {
        const int d = g1 * 10 + g2;
        // The unsigned cast folds two comparisons into one: d = 0 wraps to a huge value and fails.
        // For example, d = 45 fails the male range 1..31, passes 41..71, and gives day 5 and sex
        // F.
        const bool maschio = static_cast<unsigned>(d - 1) <= 30;
        const bool femmina = static_cast<unsigned>(d - 41) <= 30;
        giorno = maschio ? d : (femmina ? d - 40 : 0);
        // Any other value: the sex field keeps what it held.
        v.sesso = maschio ? 'M' : (femmina ? 'F' : 0);
    } else {
        // A blank sex means the day characters could not be read at all. It is distinct from 0,
        // which marks an out-of-range value.
        v.sesso = ' ';
    }
    if (giorno == 0)
        errori |= ErroreGiorno;

    // The date text day/month/year (year as IN positions 7-8) must be a valid date; a day
    // that could not be decoded never makes one.
    bool dataValida = false;
    if (mese != 0 && giorno != 0) {
        if (a1 >= 0 && a2 >= 0) {
            // The century comes from the current year. For example, 2024 with digits 8 and 5 gives
            // 2085, which is then checked against the days in that month.
            const int anno = annoCorrente / 100 * 100 + a1 * 10 + a2;
            dataValida = anno >= 1 && anno <= 9999 && giorno <= GiorniDelMese(mese, anno);
        } else {
            // Year characters other than digits: read the built text as the date field would.
            char testo[8] = {static_cast<char>('0' + giorno / 10),
                             static_cast<char>('0' + giorno % 10),
                             '/',
                             static_cast<char>('0' + mese / 10),
                             static_cast<char>('0' + mese % 10),
                             '/',
                             in[6],
                             in[7]};
            // Reached when a year character is neither a digit nor a substitution letter; the
            // date-field check decides on the built text "dd/mm/xx".
            dataValida = DataValida(std::string_view(testo, 8), annoCorrente);
        }
    }
    if (dataValida) {
        v.giorno = static_cast<std::uint8_t>(giorno);
        v.mese = static_cast<std::uint8_t>(mese);
    } else {
        errori |= ErroreData;
    }

    if (Cifra(in[12]) < 0 || Cifra(in[13]) < 0 || Cifra(in[14]) < 0)
        errori |= ErroreNumeroLuogo;

    // The four characters are the place letter at position 12 and the three decoded digits. A
    // negative result means the code is not in the table.
    v.riga = rigaDi(std::string_view(in + 11, 4));
    if (v.riga < 0)
        errori |= ErroreLuogo;

    // Substitution letters count as themselves in the check character.
    v.controllo = CarattereDiControllo15(orig);
    // Position 16 is never substituted, so in[15] equals the original character.
    if (in[15] != v.controllo)
        errori |= ErroreControllo;

    v.errori = errori;
    return v;
}

// --- Report texts ---

constexpr std::string_view Intestazione = " ERRORI in: ";

// The literal is split after each \xB0 because a hex escape would otherwise swallow the hex digit
// that follows it.
constexpr std::string_view PrimaRigaLettere = " - I caratteri, in posizione da n\xB0"
                                              "1 a n\xB0"
                                              "6 ";
constexpr std::string_view PrimaRigaAnno = " - L'Anno di Nascita, 7\xB0 e 8\xB0";
constexpr std::string_view PrimaRigaMese = " - Il Mese di Nascita, 9\xB0 carattere";
constexpr std::string_view PrimaRigaGiorno = " - Il Giorno di Nascita, 10\xB0 e 11\xB0";
constexpr std::string_view PrimaRigaData = " - La Data di Nascita non \xE8";
constexpr std::string_view PrimaRigaNumeroLuogo =
    " - Parte della sigla della Localit\xE0 di Nascita,";
constexpr std::string_view PrimaRigaLuogo = " - La sigla della Localit\xE0 di";
constexpr std::string_view PrimaRigaControllo = " - Il carattere di controllo, 16\xB0";

// Shared by the blocks for year, day and place number, the positions where differentiated codes
// may hold these letters.
constexpr std::string_view RigheDifferenziati[] = {
    "   L,M,N,P,Q,R,S,T,U,V nel caso",
    "   di codici fiscali differenziati.",
};

// The first line of each error block, trimmed, in report order.
constexpr std::string_view PrimiProblemi[] = {
    Rifila(PrimaRigaLettere), Rifila(PrimaRigaAnno),      Rifila(PrimaRigaMese),
    Rifila(PrimaRigaGiorno),  Rifila(PrimaRigaData),      Rifila(PrimaRigaNumeroLuogo),
    Rifila(PrimaRigaLuogo),   Rifila(PrimaRigaControllo),
};

// Appends to the caller's vector through a reference, so it must not outlive that vector.
class Rapporto
{
public:
    Rapporto(std::vector<std::string> &righe, std::string_view testoCampo)
        : m_righe(righe), m_testoCampo(testoCampo)
    {
    }

    // Starts an error block; the header goes before the first one only.
    void Blocco()
    {
        // Only the first block writes the header with the field text and a blank line; later
        // blocks just count.
        if (m_blocchi++ == 0) {
            Riga(std::string(Intestazione) + std::string(m_testoCampo));
            Riga("");
        }
    }
    // True while exactly one block has been started.
    bool PrimoBlocco() const { return m_blocchi == 1; }

    void Riga(std::string riga) { m_righe.push_back(std::move(riga)); }
    void Riga(std::string_view riga) { m_righe.emplace_back(riga); }
    void Riga(const char *riga) { m_righe.emplace_back(riga); }

private:
    std::vector<std::string> &m_righe;
    std::string_view m_testoCampo;
    int m_blocchi = 0;
};

// Positions are counted from 1, as in the report texts. Parte(o, 7, 2) gives the two year
// characters.
std::string Parte(const std::array<char, 16> &codice, int da, int quanti)
{
    return std::string(codice.data() + da - 1, static_cast<std::size_t>(quanti));
}

// Blocks follow the order of the error flags. Each shows the original characters, not the
// substituted ones.
void ScriviRapporto(const VerdettoCF &v, std::string_view testoCampo,
                    std::vector<std::string> &righe)
{
    Rapporto r(righe, testoCampo);
    const auto &o = v.originale;
    const auto e = v.errori;

    if (e & ErroreLettere) {
        r.Blocco();
        r.Riga(PrimaRigaLettere);
        r.Riga("   (" + Parte(o, 1, 6) + ") relativi a");
        r.Riga("   cognome e nome, sono errati in quanto ");
        r.Riga("   non possono contenere caratteri ");
        r.Riga("   numerici");
        r.Riga("");
    }
    if (e & ErroreAnno) {
        r.Blocco();
        r.Riga(PrimaRigaAnno);
        r.Riga("   carattere (" + Parte(o, 7, 2) + "), \xE8 errato.");
        r.Riga("   Sono ammessi solo caratteri");
        r.Riga("   numerici oppure compresi tra");
        r.Riga(RigheDifferenziati[0]);
        r.Riga(RigheDifferenziati[1]);
        r.Riga("");
    }
    if (e & ErroreMese) {
        r.Blocco();
        r.Riga(PrimaRigaMese);
        r.Riga("   (" + Parte(o, 9, 1) + "), \xE8 errato.");
        r.Riga("   Sono ammessi solo caratteri");
        r.Riga("   alfabetici compresi tra:");
        r.Riga("   A,B,C,D,E,H,L,M,P,R,S,T.");
        r.Riga("");
    }
    if (e & ErroreGiorno) {
        r.Blocco();
        r.Riga(PrimaRigaGiorno);
        r.Riga("   carattere (" + Parte(o, 10, 2) + "), \xE8 errato");
        r.Riga("   Sono ammessi solo caratteri");
        r.Riga("   numerici compresi nell'intervallo");
        r.Riga("   1-31 o 41-71, oppure compresi tra ");
        r.Riga(RigheDifferenziati[0]);
        r.Riga(RigheDifferenziati[1]);
        r.Riga("");
        r.Riga(" - Il Sesso non \xE8 ricavabile.");
        r.Riga("");
    }
    if (e & ErroreData) {
        r.Blocco();
        r.Riga(PrimaRigaData);
        r.Riga("   ricavabile in quanto alcuni o ");
        r.Riga("   tutti i caratteri, nelle posizioni");
        r.Riga("   da n\xB0 7 a n\xB0 11 (" + Parte(o, 7, 5) + ")");
        r.Riga("   sono errati");
        r.Riga("");
    }
    if (e & ErroreNumeroLuogo) {
        r.Blocco();
        r.Riga(PrimaRigaNumeroLuogo);
        r.Riga("   dal 13\xB0 al 15\xB0 carattere (" + Parte(o, 13, 3) + "),");
        r.Riga("   \xE8 errata. In questa posizione ");
        r.Riga("   sono ammessi solo caratteri");
        r.Riga("   numerici oppure compresi tra");
        r.Riga(RigheDifferenziati[0]);
        r.Riga(RigheDifferenziati[1]);
        r.Riga("");
    }
    if (e & ErroreLuogo) {
        r.Blocco();
        r.Riga(PrimaRigaLuogo);
        r.Riga("   Nascita, dal 12\xB0 al 15\xB0 carattere (" + Parte(o, 12, 4) + "),");
        r.Riga("   \xE8 inesistente.");
        r.Riga("");
    }
    if (e & ErroreControllo) {
        r.Blocco();
        r.Riga(PrimaRigaControllo);
        const std::string carattere = Parte(o, 16, 1);
        // A blank here comes from padding a code shorter than 16 characters, so the character is
        // reported as missing.
        if (o[15] == ' ')
            r.Riga("   carattere (" + carattere + "), \xE8 mancante.");
        else
            r.Riga("   carattere (" + carattere + "), \xE8 errato.");
        r.Riga("   Sono ammessi solo caratteri");
        r.Riga("   alfabetici.");
        // The check-character block is the last one, so being the first block means it is the only
        // error, and the expected character can be given outright.
        if (r.PrimoBlocco()) {
            r.Riga(std::string("   Dovrebbe essere: ") + v.controllo);
        } else {
            r.Riga("   Se non vi fossero stati errori,");
            r.Riga(std::string("   sarebbe dovuto essere: ") + v.controllo);
        }
        r.Riga("");
    }

    // The note on differentiated codes appears only when at least one substitution letter was
    // read; its wording depends on whether any error was found.
    if (v.sostituzioni == 0)
        return;
    r.Riga(" Informazioni: ");
    r.Riga("");
    r.Riga(" - Il Codice Fiscale " + std::string(testoCampo));
    if (e != 0) {
        r.Riga("   seppur errato, presenta alcune");
        r.Riga("   caratteristiche di un codice ");
        r.Riga("   fiscale differenziato. ");
        r.Riga("   I codici differenziati vengono");
        r.Riga("   rilasciati dal Ministero delle ");
        r.Riga("   Finanze quando una stessa espressione");
        r.Riga("   alfanumerica risulta comune a due");
        r.Riga("   o pi\xF9 soggetti (DM 23/12/1976 art.6).");
    } else {
        r.Riga("   \xE8 differenziato.");
        r.Riga("   Questi codici vengono");
        r.Riga("   rilasciati dal Ministero delle ");
        r.Riga("   Finanze quando il codice fiscale ");
        r.Riga("   ricavato dai dati di una persona");
        r.Riga("   risulta gi\xE0 assegnato ad altro");
        r.Riga("   soggetto avente dati anagrafici");
        r.Riga("   uguali o molto simili");
        r.Riga("   (DM 23/12/1976 art.6).");
    }
    r.Riga("");
}

// Letter placeholders of a name field: ..B..N..C..
std::string Segnaposto(const char *lettere)
{
    // For the letters "BNC" the result is "..B..N..C..".
    std::string testo = "..";
    for (int i = 0; i < 3; ++i) {
        testo += lettere[i];
        testo += "..";
    }
    return testo;
}

// The choice among the rows of one place code, offered one by one in code-index order: the
// first whose change flag is blank, else the first "O", then "P", then "A", then "V".
class SceltaRiga
{
public:
    // False once nothing later can be chosen instead.
    bool Considera(char variazione, int riga)
    {
        const int p = Priorita(variazione);
        if (p >= 0 && p < m_migliore) {
            m_migliore = p;
            m_riga = riga;
        }
        // Returns false once a row with a blank flag is held, since no later row can beat priority
        // 0.
        return m_migliore != 0;
    }
    int Riga() const { return m_riga; }

private:
    int m_riga = -1;
    // Starts above every priority, so the first row with a known flag is always taken.
    int m_migliore = 5;
};

int CercaRigaTabella(const TabellaComuni &tabella, std::string_view sigla)
{
    SceltaRiga scelta;
    // Each row holding the code is offered to the choice. The callback hands back Considera's
    // answer on whether looking further could still change it.
    tabella.PerSigla(
        sigla, [&](int riga) { return scelta.Considera(tabella.Riga(riga).Variazione(), riga); });
    return scelta.Riga();
}

// A place code with its letters as capitals.
std::string Maiuscole(const std::array<char, 4> &sigla)
{
    // Only 'a'..'z' are changed. This lets the constructor spot an index entry holding the same
    // code in small letters.
    std::string testo(sigla.data(), sigla.size());
    for (char &c : testo) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    return testo;
}

} // namespace

// --- Form checks ---

std::string_view EsitoForma::Messaggio() const
{
    switch (errore) {
    case ErroreForma::Nessuno:
        return {};
    case ErroreForma::Vuoto:
        return TestoVuoto;
    case ErroreForma::Spazio:
        // The clamp keeps the index inside the 16 prepared texts whatever position was stored.
        return TestiSpazio()[static_cast<std::size_t>(std::clamp(posizione, 1, 16) - 1)];
    case ErroreForma::Lunghezza:
        return TestoLunghezza;
    case ErroreForma::Caratteri:
        return TestoCaratteri;
    }
    return {};
}

// The order of the tests decides the message. "ABC DEF", for example, reports the space at
// position 4 rather than the short length, because spaces are looked for before the minimum length
// is tested. Small letters fail the final test.
EsitoForma ControllaFormaCF(std::string_view testo)
{
    EsitoForma esito;
    if (Rifila(testo).empty()) {
        esito.errore = ErroreForma::Vuoto;
    } else if (testo.size() > 16) {
        esito.errore = ErroreForma::Lunghezza;
    } else if (const auto spazio = testo.find(' '); spazio != std::string_view::npos) {
        esito.errore = ErroreForma::Spazio;
        esito.posizione = static_cast<int>(spazio) + 1;
    } else if (testo.size() < 16) {
        esito.errore = ErroreForma::Lunghezza;
    } else {
        for (const char c : testo) {
            if (!Classe.ammesso[static_cast<unsigned char>(c)]) {
                esito.errore = ErroreForma::Caratteri;
                break;
            }
        }
    }
    return esito;
}

// --- Place resolution ---

int ScegliRigaSigla(const TabellaComuni &tabella, std::span<const VoceIndiceSigla> candidati)
{
    SceltaRiga scelta;
    for (const auto &voce : candidati) {
        // Stops at the first row with a blank flag, because nothing after it can be preferred.
        if (!scelta.Considera(tabella.Riga(voce.riga).Variazione(), voce.riga))
            break;
    }
    return scelta.Riga();
}

namespace {

LocalitaScelta Localita(const TabellaComuni &tabella, int riga)
{
    LocalitaScelta scelta;
    // A negative row means no place was found, and the empty choice is returned.
    if (riga < 0)
        return scelta;
    const RigaComune &r = tabella.Riga(riga);
    scelta.riga = riga;
    scelta.variazione = r.Variazione();
    // Rows flagged "O" or "V" show their own name and province too: the table holds no
    // other name for them.
    scelta.luogo = std::string(Rifila(r.Nome()));
    scelta.provincia = std::string(Rifila(r.Provincia()));
    return scelta;
}

} // namespace

LocalitaScelta CercaSiglaLocalita(const TabellaComuni &tabella, std::string_view sigla)
{
    return Localita(tabella, CercaRigaTabella(tabella, sigla));
}

LocalitaScelta CercaSiglaLocalitaArchivio(const TabellaComuni &tabella, std::string_view sigla)
{
    LocalitaScelta scelta = CercaSiglaLocalita(tabella, sigla);
    // Details are offered only for rows flagged P, A or V.
    scelta.dettagli = scelta.Trovata() && (scelta.variazione == 'P' || scelta.variazione == 'A' ||
                                           scelta.variazione == 'V');
    return scelta;
}

// --- Verdict and full analysis ---

std::string VerdettoCF::Data() const
{
    // A date is given only when the examination accepted it.
    if (errori & ErroreData)
        return {};
    // The year comes from the working copy, so substitution letters appear as digits: day 5, month
    // 3 and year characters "85" give "05/03/85".
    return {static_cast<char>('0' + giorno / 10),
            static_cast<char>('0' + giorno % 10),
            '/',
            static_cast<char>('0' + mese / 10),
            static_cast<char>('0' + mese % 10),
            '/',
            lavoro[6],
            lavoro[7]};
}

VerdettoCF EsaminaCF(std::string_view codice, const TabellaComuni &tabella, int annoCorrente)
{
    return EsaminaCodice(codice, annoCorrente,
                         [&](std::string_view sigla) { return CercaRigaTabella(tabella, sigla); });
}

RisultatoAnalisi CompilaRisultato(const VerdettoCF &v, std::string_view testoCampo, bool richiamato,
                                  const TabellaComuni &tabella)
{
    RisultatoAnalisi r;
    r.valido = v.Valido();
    r.sostituzioni = v.sostituzioni;
    // Details exist for an invalid code, or for a valid one that was differentiated.
    r.dettagliDisponibili = !v.Valido() || v.sostituzioni > 0;
    r.luogoNoto = v.riga >= 0;
    r.infoLuogoInSospeso = true;
    ScriviRapporto(v, testoCampo, r.rapporto);

    const char *in = v.lavoro.data();
    // 3 + 1 + 3 + 1 + 5 + 1 + 5 = 19 characters. The name letters come from the working copy; the
    // two later groups come from the field text as typed.
    r.etichetta.reserve(19);
    r.etichetta.append(in, 3);
    r.etichetta += ' ';
    r.etichetta.append(in + 3, 3);
    r.etichetta += ' ';
    r.etichetta += Sottotesto(testoCampo, 6, 5);
    r.etichetta += ' ';
    r.etichetta += Sottotesto(testoCampo, 11, 5);

    // Name placeholders are written only when the analysis was not called again for the same
    // field.
    if (!richiamato) {
        r.cognome = Segnaposto(in);
        r.nome = Segnaposto(in + 3);
    }
    // M or F is set; a blank clears the field; 0 (an out-of-range day) leaves the result's default
    // untouched.
    if (v.sesso == 'M' || v.sesso == 'F')
        r.sesso = std::string(1, v.sesso);
    else if (v.sesso == ' ')
        r.sesso = std::string();
    r.data = v.Data();

    const LocalitaScelta luogo = Localita(tabella, v.riga);
    r.riga = luogo.riga;
    r.variazione = luogo.variazione;
    r.luogo = luogo.luogo;
    r.provincia = luogo.provincia;
    return r;
}

RisultatoAnalisi AnalizzaCF(std::string_view codice, std::string_view testoCampo, bool richiamato,
                            const TabellaComuni &tabella, int annoCorrente)
{
    return CompilaRisultato(EsaminaCF(codice, tabella, annoCorrente), testoCampo, richiamato,
                            tabella);
}

std::string_view PrimoProblema(const VerdettoCF &verdetto)
{
    if (verdetto.errori == 0)
        return {};
    // countr_zero picks the lowest set flag. Its use as an index into PrimiProblemi depends on the
    // flags taking bits 0 to 7 in that same order.
    const int primo = std::countr_zero(static_cast<unsigned>(verdetto.errori));
    return PrimiProblemi[primo];
}

// --- Batch ---

std::size_t AnalizzatoreCF::Posizione(std::string_view sigla)
{
    // Only a capital letter followed by three digits maps to a slot; anything else gives npos.
    if (sigla.size() != 4 || !Classe.lettera[static_cast<unsigned char>(sigla[0])])
        return std::string_view::npos;
    const int c1 = Cifra(sigla[1]);
    const int c2 = Cifra(sigla[2]);
    const int c3 = Cifra(sigla[3]);
    if ((c1 | c2 | c3) < 0)
        return std::string_view::npos;
    // For example, "H501" gives 7 * 1000 + 501 = 7501. The slots run from 0 to 25999.
    return static_cast<std::size_t>((sigla[0] - 'A') * 1000 + c1 * 100 + c2 * 10 + c3);
}

AnalizzatoreCF::Voce AnalizzatoreCF::VoceRiga(int riga) const
{
    // 0 is the "no place" entry, since a real entry stores the row plus one.
    if (riga < 0)
        return 0;
    const RigaComune &r = m_tabella.Riga(riga);
    const std::string_view nome = Rifila(r.Nome());
    const std::string_view provincia = Rifila(r.Provincia());
    const char *dati = r.dati.data();
    // Offsets are taken from the trimmed views, so an entry can hand out name and province without
    // trimming again. The province offset is measured from byte 34 of the row.
    const auto inizioNome = static_cast<std::uint32_t>(nome.empty() ? 0 : nome.data() - dati);
    const auto inizioProvincia =
        static_cast<std::uint32_t>(provincia.empty() ? 0 : provincia.data() - (dati + 34));
    // Bits 0-15 hold the row plus one; bits 16-21 the name offset; bits 22-27 the name length; bit
    // 28 the province offset; bits 29 and up the province length.
    return static_cast<std::uint32_t>(riga + 1) | inizioNome << 16 |
           static_cast<std::uint32_t>(nome.size()) << 22 | inizioProvincia << 28 |
           static_cast<std::uint32_t>(provincia.size()) << 29;
}

AnalizzatoreCF::AnalizzatoreCF(const TabellaComuni &tabella, int annoCorrente)
    : m_tabella(tabella), m_anno(annoCorrente)
{
    // Days in each month for all hundred two-digit years of the current century. A year outside
    // 1..9999 gets 0, so no day is ever valid for it.
    for (int aa = 0; aa < 100; ++aa) {
        const int anno = annoCorrente / 100 * 100 + aa;
        for (int mese = 1; mese <= 12; ++mese) {
            m_giorni[static_cast<std::size_t>(aa)][static_cast<std::size_t>(mese)] =
                static_cast<std::uint8_t>(anno >= 1 && anno <= 9999 ? GiorniDelMese(mese, anno)
                                                                    : 0);
        }
    }
    // The code index is built here, before any thread of a batch looks a code up in it.
    const auto &indice = tabella.IndiceSigle();
    // A row number must fit the packed entry; a larger table goes through the code index.
    if (tabella.Righe() >= 0xFFFF)
        return;
    // One slot per letter and number. Leaving m_voci empty in the early return above makes every
    // lookup fall back to CercaRigaTabella.
    m_voci.assign(26 * 1000, 0);
    // Every code the index holds is resolved once, exactly as a single lookup would: the
    // lookup yields the first run of index entries that hold the code, and chooses among
    // them.
    std::vector<bool> risolta(m_voci.size());
    // Entries with equal codes are adjacent, so each pass takes one run from i up to fine.
    for (std::size_t i = 0; i < indice.size();) {
        const std::string_view sigla(indice[i].sigla.data(), 4);
        std::size_t fine = i + 1;
        while (fine < indice.size() && std::string_view(indice[fine].sigla.data(), 4) == sigla)
            ++fine;
        const std::size_t posizione = Posizione(sigla);
        if (posizione != std::string_view::npos && !risolta[posizione]) {
            risolta[posizione] = true;
            // The same code in small letters beside it (a damaged file) mixes the runs: the
            // lookup itself settles which rows it yields.
            auto simile = [&](std::size_t j) {
                // For i = 0, i - 1 wraps around to the largest size_t and fails the bound test, so
                // the first run has no neighbour before it.
                return j < indice.size() && Posizione(Maiuscole(indice[j].sigla)) == posizione;
            };
            // Without mixed-case neighbours, choosing within the run gives the same row as the
            // single lookup, without searching again.
            const int riga = simile(i - 1) || simile(fine)
                                 ? CercaRigaTabella(tabella, sigla)
                                 : ScegliRigaSigla(tabella, std::span<const VoceIndiceSigla>(
                                                                indice.data() + i, fine - i));
            m_voci[posizione] = VoceRiga(riga);
        }
        i = fine;
    }
}

const AnalizzatoreCF::Voce *AnalizzatoreCF::VoceSigla(std::string_view sigla) const
{
    const std::size_t posizione = Posizione(sigla);
    // nullptr sends the caller to the slower table lookup, whether the code is malformed or there
    // is no packed index.
    if (posizione == std::string_view::npos || m_voci.empty())
        return nullptr;
    return &m_voci[posizione];
}

int AnalizzatoreCF::RigaSigla(std::string_view sigla) const
{
    // An entry of 0 gives -1, "not found". A null pointer goes to the table search instead.
    if (const Voce *voce = VoceSigla(sigla))
        return static_cast<int>(*voce & 0xFFFF) - 1;
    return CercaRigaTabella(m_tabella, sigla);
}

VerdettoCF AnalizzatoreCF::Esamina(std::string_view codice) const
{
    // Same examination as EsaminaCF, but place codes resolve through the packed index.
    return EsaminaCodice(codice, m_anno,
                         [this](std::string_view sigla) { return RigaSigla(sigla); });
}

RisultatoAnalisi AnalizzatoreCF::Analizza(std::string_view codice, std::string_view testoCampo,
                                          bool richiamato) const
{
    return CompilaRisultato(Esamina(codice), testoCampo, richiamato, m_tabella);
}

namespace {

// The digit a character of a digit position stands for: a digit for itself, a substitution
// letter for its digit; 10 and above for anything else, 16 added for a substitution letter.
constexpr std::array<std::uint8_t, 256> CreaCifreDirette()
{
    // 0xFF marks characters that stand for no digit. A digit stores itself; the substitution
    // letter of d stores 16 + d.
    std::array<std::uint8_t, 256> t{};
    for (auto &v : t)
        v = 0xFF;
    for (int d = 0; d < 10; ++d) {
        t['0' + d] = static_cast<std::uint8_t>(d);
        // Any value 0..25 has no bit in 0xE0, while 0xFF does. The low four bits give the digit:
        // the letter for 7 stores 23 (0x17), and 23 & 0xF is 7.
        t[static_cast<unsigned char>(TabellaOmocodia[d])] = static_cast<std::uint8_t>(16 + d);
    }
    return t;
}
constexpr std::array<std::uint8_t, 256> CifreDirette = CreaCifreDirette();

// Day and sex of the two-digit day field 0..99: the day (0 when the value is none) and the
// sex character ('M', 'F', or 0 for a value that leaves the field as it was).
struct GiornoSesso
{
    std::uint8_t giorno;
    char sesso;
};
constexpr std::array<GiornoSesso, 100> CreaGiorni()
{
    std::array<GiornoSesso, 100> t{};
    for (int d = 0; d < 100; ++d) {
        // 32..40 and 72..99, like 0, stay {0, 0}: no day, and no sex.
        if (d >= 1 && d <= 31)
            t[static_cast<std::size_t>(d)] = {static_cast<std::uint8_t>(d), 'M'};
        else if (d >= 41 && d <= 71)
            t[static_cast<std::size_t>(d)] = {static_cast<std::uint8_t>(d - 40), 'F'};
    }
    return t;
}
constexpr std::array<GiornoSesso, 100> Giorni = CreaGiorni();

} // namespace

// Answers without building a VerdettoCF. It returns false, leaving the full examination to decide,
// when a year or place-number character is neither digit nor substitution letter, when the place
// letter is not a capital, or when there is no packed index. Because of these early returns, the
// year and place-number flags are never set on this path.
bool AnalizzatoreCF::VerificaDiretta(const char *c, EsitoRapido &esito) const
{
    const auto b = [c](int i) { return static_cast<unsigned char>(c[i]); };
    // Year and place number: digits or substitution letters, else the examination.
    const std::uint8_t a1 = CifreDirette[b(6)], a2 = CifreDirette[b(7)];
    const std::uint8_t g1 = CifreDirette[b(9)], g2 = CifreDirette[b(10)];
    const std::uint8_t n1 = CifreDirette[b(12)], n2 = CifreDirette[b(13)], n3 = CifreDirette[b(14)];
    // Masking with 0xE0 catches only 0xFF, so one test covers all five characters.
    if (((a1 | a2 | n1 | n2 | n3) & 0xE0) != 0 || !Classe.lettera[b(11)] || m_voci.empty())
        return false;
    std::uint16_t errori = 0;
    // Summing the six booleans avoids a branch for each letter.
    const bool lettere = (Classe.lettera[b(0)] + Classe.lettera[b(1)] + Classe.lettera[b(2)] +
                          Classe.lettera[b(3)] + Classe.lettera[b(4)] + Classe.lettera[b(5)]) == 6;
    errori |= lettere ? 0 : ErroreLettere;
    const int mese = Classe.mese[b(8)];
    errori |= mese == 0 ? ErroreMese : 0;
    GiornoSesso gs{0, ' '};
    // Unusable day characters leave gs at {0, ' '}, so the day check fails.
    if (((g1 | g2) & 0xE0) == 0)
        gs = Giorni[(g1 & 0xF) * 10u + (g2 & 0xF)];
    errori |= gs.giorno == 0 ? ErroreGiorno : 0;
    // Always 0..99 here, since both year characters passed the 0xE0 test.
    const unsigned aa = (a1 & 0xFu) * 10 + (a2 & 0xFu);
    const bool dataValida =
        gs.giorno != 0 && gs.giorno <= m_giorni[aa][static_cast<std::size_t>(mese)];
    errori |= dataValida ? 0 : ErroreData;
    // The place: its letter (never substituted) and the number the three positions stand for.
    const Voce voce = m_voci[static_cast<std::size_t>(b(11) - 'A') * 1000 + (n1 & 0xFu) * 100 +
                             (n2 & 0xFu) * 10 + (n3 & 0xFu)];
    // A zero entry means the code has no row, the same verdict as a negative row in the full
    // examination.
    errori |= voce == 0 ? ErroreLuogo : 0;
    // Computed on the characters as given, just as EsaminaCodice uses the original.
    errori |= CarattereDiControllo15(c) != c[15] ? ErroreControllo : 0;

    esito.valido = errori == 0;
    // Both a blank (unreadable day) and 0 (out-of-range day) are handed out as 0.
    esito.sesso = gs.sesso == ' ' ? 0 : gs.sesso;
    if (dataValida) {
        esito.data = {
            static_cast<char>('0' + gs.giorno / 10), static_cast<char>('0' + gs.giorno % 10), '/',
            static_cast<char>('0' + mese / 10),      static_cast<char>('0' + mese % 10),      '/',
            static_cast<char>('0' + (a1 & 0xF)),     static_cast<char>('0' + (a2 & 0xF))};
        esito.lunghezzaData = 8;
    }
    if (voce != 0) {
        esito.riga = static_cast<int>(voce & 0xFFFF) - 1;
        const char *dati = m_tabella.Riga(esito.riga).dati.data();
        // The name and province views point into the table row, using the offsets and lengths
        // packed by VoceRiga.
        esito.luogo = {dati + (voce >> 16 & 0x3F), voce >> 22 & 0x3F};
        esito.provincia = {dati + 34 + (voce >> 28 & 1), voce >> 29 & 3};
    }
    if (errori != 0)
        esito.problema = PrimiProblemi[std::countr_zero(static_cast<unsigned>(errori))];
    return true;
}

EsitoRapido AnalizzatoreCF::Verifica(std::string_view testo) const
{
    EsitoRapido esito;
    Verifica(testo, esito);
    return esito;
}

void AnalizzatoreCF::Verifica(std::string_view testo, EsitoRapido &esito) const
{
    // Clears any earlier result, because the caller may reuse one EsitoRapido across a batch.
    esito = EsitoRapido{};
    // Sixteen letters and digits pass every form check; anything else is sorted out by them.
    // (Written as ranges, the sixteen characters are looked at together.)
    bool ammesso = testo.size() == 16;
    if (ammesso) {
        unsigned char fuori = 0;
        for (std::size_t i = 0; i < 16; ++i) {
            const auto c = static_cast<unsigned char>(testo[i]);
            // As an unsigned char, c - 'A' wraps to 26 or more for anything before 'A', so each
            // test is one comparison. The loop marks any character that is neither a capital
            // letter nor a digit.
            fuori |= static_cast<unsigned char>(static_cast<unsigned char>(c - 'A') >= 26 &&
                                                static_cast<unsigned char>(c - '0') >= 10);
        }
        ammesso = fuori == 0;
    }
    // The form checks explain why the text was rejected. Their message is the whole answer.
    if (!ammesso) {
        const EsitoForma forma = ControllaFormaCF(testo);
        if (!forma.Corretto()) {
            esito.problema = forma.Messaggio();
            return;
        }
    } else if (VerificaDiretta(testo.data(), esito)) {
        // Reached only when the direct check could not decide; the full examination handles those
        // codes.
        return;
    }

    Voce voce = 0; // stays 0 for a code outside the packed index
    // Remembers the packed entry, so that name and province can be taken without trimming again.
    const VerdettoCF v = EsaminaCodice(testo, m_anno, [&](std::string_view sigla) {
        if (const Voce *trovata = VoceSigla(sigla)) {
            voce = *trovata;
            return static_cast<int>(voce & 0xFFFF) - 1;
        }
        return CercaRigaTabella(m_tabella, sigla);
    });
    esito.valido = v.Valido();
    if (v.sesso == 'M' || v.sesso == 'F')
        esito.sesso = v.sesso;
    if (!(v.errori & ErroreData)) {
        esito.data = {static_cast<char>('0' + v.giorno / 10),
                      static_cast<char>('0' + v.giorno % 10),
                      '/',
                      static_cast<char>('0' + v.mese / 10),
                      static_cast<char>('0' + v.mese % 10),
                      '/',
                      v.lavoro[6],
                      v.lavoro[7]};
        esito.lunghezzaData = 8;
    }
    esito.riga = v.riga;
    // Offsets from the packed entry; otherwise the found row is trimmed here.
    if (voce != 0) {
        const char *dati = m_tabella.Riga(v.riga).dati.data();
        esito.luogo = {dati + (voce >> 16 & 0x3F), voce >> 22 & 0x3F};
        esito.provincia = {dati + 34 + (voce >> 28 & 1), voce >> 29 & 3};
    } else if (v.riga >= 0) {
        const RigaComune &r = m_tabella.Riga(v.riga);
        esito.luogo = Rifila(r.Nome());
        esito.provincia = Rifila(r.Provincia());
    }
    // The first problem follows report order, the same as on the direct path.
    esito.problema = PrimoProblema(v);
}
