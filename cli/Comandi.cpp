/*
 * Implements the command-line commands that compute a code, check it, list its variants, check a
 * VAT number, look up or type a place, and encrypt or decrypt a file, plus helpers shared with the
 * other command files. Each command validates its arguments with ControllaArgomenti and loads the
 * locality tables through a DatiLocalita only as far as it needs (Comuni, Periodi or Tabelle). It
 * then runs the shared computation or analysis and prints either plain lines or a single JSON
 * object. Failures are printed by ErroreUso, ErroreDati or Rifiuta, and the command returns their
 * result as its exit status. CalcolaDaOpzioni is the common path of `calcola` and of saving to the
 * archive.
 */
#include "Comandi.h"

#include <charconv>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Analisi.h"
#include "Calcolo.h"
#include "Completamento.h"
#include "Dati.h"
#include "DatiPersona.h"
#include "FileDati.h"
#include "LuogoAllaNascita.h"
#include "Omocodia.h"
#include "PartitaIVA.h"
#include "StoricoLocalita.h"
#include "TabellaLocalita.h"
#include "Uscita.h"

namespace {

// The refusal of the code field's form checks, or nothing when the form is correct.
std::optional<std::string> RifiutoForma(const std::string &codice)
{
    const EsitoForma forma = ControllaFormaCF(codice);
    if (forma.Corretto())
        return std::nullopt;
    return std::string(forma.Messaggio());
}

// Takes the text by value and appends the line feed to that copy, so callers can wrap an already
// converted string and get a finished output line back.
std::string Riga(std::string testo)
{
    testo += '\n';
    return testo;
}

} // namespace

// Options are checked before the count, so an unknown option is reported even when arguments are
// also missing; only the first unknown one in the map's order is named. With the default empty
// `ammesse` every option is refused.
std::optional<std::string> ControllaArgomenti(const Argomenti &a, std::size_t quanti,
                                              const std::set<std::string> &ammesse)
{
    for (const auto &[nome, valore] : a.opzioni) {
        if (!ammesse.contains(nome))
            return "opzione sconosciuta per " + a.comando + ": --" + nome;
    }
    if (a.posizionali.size() < quanti)
        return "argomenti mancanti per " + a.comando;
    if (a.posizionali.size() > quanti)
        return "troppi argomenti per " + a.comando;
    return std::nullopt;
}

// An absent option and one given with an empty value both yield an empty string; callers that must
// tell them apart use `opzioni.contains`.
std::string Opzione(const Argomenti &a, const std::string &nome)
{
    const auto it = a.opzioni.find(nome);
    return it == a.opzioni.end() ? std::string() : it->second;
}

Persona PersonaDaOpzioni(const Argomenti &a)
{
    Persona persona{Campo(Opzione(a, "cognome")), Campo(Opzione(a, "nome")),
                    Campo(Opzione(a, "sesso")),   Campo(Opzione(a, "nascita")),
                    Campo(Opzione(a, "luogo")),   std::nullopt};
    // The province is set only when the option was given, even with an empty value, so an explicit
    // empty --provincia gives a field while an absent one leaves nullopt.
    if (a.opzioni.contains("provincia"))
        persona.provincia = Campo(Opzione(a, "provincia"));
    return persona;
}

// Returns the same object so callers can chain further keys, as ComandoCalcola does with the place
// at birth and the warning.
OggettoJson &ChiaviCalcolo(OggettoJson &json, const EsitoCalcolo &esito)
{
    return json.Testo("codice", esito.codice)
        .Testo("visualizzato", esito.visualizzato)
        .Testo("data", esito.data);
}

OggettoJson &ChiaviControlla(OggettoJson &json, const RisultatoAnalisi &r)
{
    // Missing surname, name or sex parts become empty strings, so every key is present in the JSON
    // whatever the analysis found.
    return json.Booleano("valido", r.valido)
        .Testo("visualizzato", r.etichetta)
        .Testo("cognome", r.cognome.value_or(""))
        .Testo("nome", r.nome.value_or(""))
        .Testo("sesso", r.sesso.value_or(""))
        .Testo("data", r.data)
        .Testo("luogo", r.luogo)
        .Testo("provincia", r.provincia)
        .Intero("sostituzioni", r.sostituzioni)
        .Booleano("dettagli", r.dettagliDisponibili)
        .Booleano("luogo_noto", r.luogoNoto)
        .Elenco("rapporto", r.rapporto);
}

namespace {

// The eras at the date of birth, one object per reading of the year that finds one.
std::vector<OggettoJson> EpocheJson(const LuogoAllaNascita &nascita)
{
    std::vector<OggettoJson> epoche;
    for (const EpocaAllaNascita &e : nascita.epoche)
        epoche.push_back(OggettoJson()
                             .Intero("anno", e.anno)
                             .Testo("luogo", e.luogo)
                             .Testo("provincia", e.provincia)
                             .Testo("dal", GiornoTesto(e.dal))
                             .Testo("al", e.al == GiornoSenzaFine ? "" : GiornoTesto(e.al)));
    return epoche;
}

} // namespace

std::optional<int> CalcolaDaOpzioni(const Argomenti &a, DatiCalcolo &dati, EsitoCalcolo &esito,
                                    DatiLocalita *caricate)
{
    // `calcola` takes no positional arguments and only the person options.
    if (auto errore = ControllaArgomenti(a, 0, OpzioniPersona))
        return ErroreUso(a, *errore);

    // The local object is always built, but the reference picks the caller's one when given, so
    // tables loaded here stay loaded for the caller's later calls such as Periodi.
    DatiLocalita proprie(a);
    DatiLocalita &localita = caricate ? *caricate : proprie;
    if (auto errore = localita.Comuni())
        return ErroreDati(a, *errore);
    const TabelleLocalita &tabelle = localita.Caricate();

    // The fields are filled before the computation, so on a refusal `dati` already holds them
    // while `esito` carries the failed outcome.
    dati = DatiDaPersona(tabelle.comuni, PersonaDaOpzioni(a));

    esito = CalcolaCF(dati);
    if (!esito.Riuscito())
        return Rifiuta(a, esito.messaggio);
    return std::nullopt;
}

void StampaCalcolo(const Argomenti &a, const EsitoCalcolo &esito)
{
    if (a.json) {
        OggettoJson json;
        Stampa(ChiaviCalcolo(json, esito).Testo());
    } else {
        Stampa(Riga(Utf8(esito.codice)));
    }
}

int ComandoCalcola(const Argomenti &a)
{
    DatiCalcolo dati;
    EsitoCalcolo esito;
    DatiLocalita localita(a);
    if (const auto uscita = CalcolaDaOpzioni(a, dati, esito, &localita))
        return *uscita;
    // Plain output needs only the code, so the period tables are loaded only for JSON.
    if (!a.json) {
        StampaCalcolo(a, esito);
        return UscitaRiuscita;
    }
    // The place at the date of birth, and the warning when it did not exist then.
    if (auto errore = localita.Periodi())
        return ErroreDati(a, *errore);
    const TabelleLocalita &tabelle = localita.Caricate();
    // A date in the outcome that cannot be read falls back to a default-constructed Data rather
    // than failing the command.
    const Data data = LeggiData(esito.data, AnnoCorrente()).value_or(Data{});
    const LuogoAllaNascita nascita =
        LuogoAllaData(tabelle.periodi, dati.sigla, data.anno, data.mese, data.giorno);
    AvvisoNascita avviso;
    if (auto errore = AvvisoLuogoAllaNascita(tabelle, nascita, dati.luogo, dati.provincia, avviso))
        return ErroreDati(a, *errore);
    OggettoJson json;
    ChiaviCalcolo(json, esito)
        .Oggetti("alla_nascita", EpocheJson(nascita))
        .Testo("avviso", avviso.testo);
    Stampa(json.Testo());
    return UscitaRiuscita;
}

int ComandoControlla(const Argomenti &a)
{
    if (auto errore = ControllaArgomenti(a, 1))
        return ErroreUso(a, *errore);

    DatiLocalita localita(a);
    if (auto errore = localita.Comuni())
        return ErroreDati(a, *errore);
    const TabelleLocalita &tabelle = localita.Caricate();

    // The code is uppercased before the form check, so input typed in lowercase is accepted.
    const std::string codice = CampoMaiuscolo(a.posizionali[0]);
    if (auto rifiuto = RifiutoForma(codice))
        return Rifiuta(a, *rifiuto);

    // The current year is read once and used for both the analysis and the place at birth, so the
    // two readings of the year agree.
    const int anno = AnnoCorrente();
    const RisultatoAnalisi r = AnalizzaCF(codice, codice, false, tabelle.comuni, anno);
    if (a.json) {
        // The place at the date of birth; the report and the verdict stay as they are.
        if (auto errore = localita.Periodi())
            return ErroreDati(a, *errore);
        const LuogoAllaNascita nascita = LuogoAllaNascitaAnalisi(tabelle, r, anno);
        OggettoJson json;
        ChiaviControlla(json, r)
            .Oggetti("alla_nascita", EpocheJson(nascita))
            .Booleano("luogo_attribuibile", nascita.attribuibile)
            .Elenco("storia_alla_nascita", RigheAllaNascita(nascita, r.luogo, r.provincia));
        Stampa(json.Testo());
    } else {
        std::string testo = r.valido ? "Formalmente Corretto\n" : "Non Valido\n";
        for (const auto &riga : r.rapporto)
            testo += Riga(Utf8(riga));
        Stampa(testo);
    }
    // The status follows the verdict in both formats: an invalid code still prints its report but
    // exits with UscitaRifiuto.
    return r.valido ? UscitaRiuscita : UscitaRifiuto;
}

int ComandoOmocodia(const Argomenti &a)
{
    if (auto errore = ControllaArgomenti(a, 1))
        return ErroreUso(a, *errore);

    const std::string codice = CampoMaiuscolo(a.posizionali[0]);
    if (auto rifiuto = RifiutoForma(codice))
        return Rifiuta(a, *rifiuto);

    std::vector<std::string> voci;
    // Reserves room for the known number of variants, since the loop pushes one entry per variant.
    voci.reserve(NumeroVarianti);
    for (const auto &variante : VariantiOmocodia(codice))
        voci.push_back(VoceOmocodia(variante));
    if (a.json) {
        Stampa(OggettoJson().Elenco("varianti", voci).Testo());
    } else {
        std::string testo;
        for (const auto &voce : voci)
            testo += Riga(Utf8(voce));
        Stampa(testo);
    }
    return UscitaRiuscita;
}

int ComandoPartitaIVA(const Argomenti &a)
{
    if (auto errore = ControllaArgomenti(a, 1))
        return ErroreUso(a, *errore);

    // The input box's field holds at most 11 characters.
    std::string testo = CampoMaiuscolo(a.posizionali[0]);
    // For example, a 13-character input keeps its first 11 characters, and the verdict is that of
    // the shortened text.
    if (testo.size() > 11)
        testo.resize(11);
    const EsitoPartitaIVA esito = ControllaPartitaIVA(testo);
    const bool valida = esito == EsitoPartitaIVA::Corretta;
    if (a.json) {
        Stampa(OggettoJson()
                   .Testo("esito", TestoEsitoPartitaIVA(esito))
                   .Booleano("valida", valida)
                   .Testo());
    } else {
        Stampa(Riga(Utf8(TestoEsitoPartitaIVA(esito))));
    }
    return valida ? UscitaRiuscita : UscitaRifiuto;
}

int ComandoLuogo(const Argomenti &a)
{
    if (auto errore = ControllaArgomenti(a, 1))
        return ErroreUso(a, *errore);
    const std::string sigla = CampoMaiuscolo(a.posizionali[0]);
    // The length is checked after uppercasing and before any data is loaded, so a wrong code
    // length costs no file reading.
    if (sigla.size() != 4)
        return ErroreUso(a, "la sigla del luogo deve essere di 4 caratteri");

    DatiLocalita localita(a);
    // Tabelle loads the whole set rather than only the municipalities, because
    // InformazioniLocalita receives the full tables.
    if (auto errore = localita.Tabelle())
        return ErroreDati(a, *errore);
    const TabelleLocalita &tabelle = localita.Caricate();

    const LocalitaScelta scelta = CercaSiglaLocalita(tabelle.comuni, sigla);
    std::vector<std::string> informazioni;
    if (scelta.Trovata()) {
        if (auto errore = InformazioniLocalita(tabelle, scelta.riga, informazioni))
            return ErroreDati(a, *errore);
    }
    // The variation is a single character when a place is found and empty otherwise, so the JSON
    // key is always present.
    const std::string variazione = scelta.Trovata() ? std::string(1, scelta.variazione) : "";
    if (a.json) {
        Stampa(OggettoJson()
                   .Booleano("trovato", scelta.Trovata())
                   .Intero("riga", scelta.riga)
                   .Testo("luogo", scelta.luogo)
                   .Testo("provincia", scelta.provincia)
                   .Testo("variazione", variazione)
                   .Elenco("informazioni", informazioni)
                   .Testo());
    } else if (scelta.Trovata()) {
        // Tab-separated columns: row, place, province and variation, followed by one line per
        // piece of information.
        std::string testo = std::to_string(scelta.riga) + '\t' + Utf8(scelta.luogo) + '\t' +
                            Utf8(scelta.provincia) + '\t' + Utf8(variazione) + '\n';
        for (const auto &riga : informazioni)
            testo += Riga(Utf8(riga));
        Stampa(testo);
    } else {
        // In text mode a missing place prints nothing on standard output; in JSON mode the object
        // is printed with "trovato" false; both exit with UscitaRifiuto.
        StampaErrore("Nessuna localit\xC3\xA0 con la sigla " + Utf8(sigla) + '\n');
    }
    return scelta.Trovata() ? UscitaRiuscita : UscitaRifiuto;
}

int ComandoCerca(const Argomenti &a)
{
    if (auto errore = ControllaArgomenti(a, 1))
        return ErroreUso(a, *errore);

    DatiLocalita localita(a);
    if (auto errore = localita.Comuni())
        return ErroreDati(a, *errore);
    const TabelleLocalita &tabelle = localita.Caricate();

    // The command succeeds whether or not the typed text settles on a place; "scelto" tells which.
    const StatoLuogo stato = DigitaLuogo(tabelle.comuni, CampoMaiuscolo(a.posizionali[0]));
    if (a.json) {
        Stampa(OggettoJson()
                   .Testo("testo", stato.testo)
                   .Testo("provincia", stato.provincia)
                   .Booleano("scelto", stato.luogoScelto)
                   .Intero("riga", stato.riga)
                   .Testo());
    } else {
        Stampa(Utf8(stato.testo) + '\t' + Utf8(stato.provincia) + '\t' +
               (stato.luogoScelto ? "1" : "0") + '\t' + std::to_string(stato.riga) + '\n');
    }
    return UscitaRiuscita;
}

int ComandoConverti(const Argomenti &a)
{
    // --json is refused before the argument count, so it is reported even when the arguments are
    // also wrong.
    if (a.json)
        return ErroreUso(a, "--json non previsto per " + a.comando);
    if (auto errore = ControllaArgomenti(a, 3))
        return ErroreUso(a, *errore);
    const std::string &blocco = a.posizionali[2];
    std::size_t lunghezza = 0;
    const auto [fine, ec] =
        std::from_chars(blocco.data(), blocco.data() + blocco.size(), lunghezza);
    // The whole text must be a number: "4096" passes, "4096k" stops early and fails, "0" fails,
    // and anything above 1048576 (1 << 20) fails.
    if (ec != std::errc() || fine != blocco.data() + blocco.size() || lunghezza == 0 ||
        lunghezza > (1u << 20))
        return ErroreUso(a, "lunghezza di blocco non valida: " + blocco);

    // Any command name other than "cripta" decrypts, since this function serves both commands.
    const Direzione direzione = a.comando == "cripta" ? Direzione::Cripta : Direzione::Decripta;
    if (auto errore = ConvertiFile(a.posizionali[0], a.posizionali[1], lunghezza, direzione))
        return ErroreDati(a, *errore);
    return UscitaRiuscita;
}
