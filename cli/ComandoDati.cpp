// `velmora-cli dati`: which locality data are in use, their update from the register's files
// and the way back to the installed data, through the same builder as the shipped data.

#include "Comandi.h"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "AggiornamentoDati.h"
#include "Dati.h"
#include "Uscita.h"

namespace {

// A test stops the process at a step of putting the data in place: VELMORA_ARRESTO_PASSO=N
// kills it just before step N, as a crash or a power cut would.
std::function<void(int)> PassoDiProva()
{
    // When the variable is unset or empty, an empty std::function is returned and no step is
    // armed.
    const char *valore = std::getenv("VELMORA_ARRESTO_PASSO");
    if (!valore || !*valore)
        return {};
    // atoi gives 0 for text that is not a number, so such a value is compared as step 0. The
    // number is captured by value.
    const int arresto = std::atoi(valore);
    return [arresto](int passo) {
        // SIGKILL cannot be caught, so no destructor, flush or cleanup runs, just as after a
        // crash.
        if (passo == arresto)
            std::raise(SIGKILL);
    };
}

// All options must be named in ammesse, and the number of positional arguments must be exactly
// posizionali. The first rule broken fills errore and returns false. For example, `dati stato x`
// with 0 expected gives "troppi argomenti per dati stato".
bool ControllaUso(const Argomenti &a, std::size_t posizionali,
                  const std::vector<std::string> &ammesse, std::string &errore)
{
    // Options are checked before the count, so an unknown option is reported even when arguments
    // are also missing.
    for (const auto &[nome, valore] : a.opzioni) {
        bool ammessa = false;
        for (const std::string &n : ammesse)
            ammessa = ammessa || n == nome;
        if (!ammessa) {
            errore = "opzione sconosciuta per " + a.comando + ": --" + nome;
            return false;
        }
    }
    if (a.posizionali.size() != posizionali) {
        errore = (a.posizionali.size() < posizionali ? "argomenti mancanti per "
                                                     : "troppi argomenti per ") +
                 a.comando;
        return false;
    }
    return true;
}

std::string Riga(const std::string &chiave, const std::string &valore)
{
    return chiave + ": " + valore + "\n";
}

// This takes no options or arguments. It reports the state of the folder that SceltaDatiCli
// chooses, as one JSON object or as "chiave: valore" lines.
int Stato(const Argomenti &a)
{
    std::string errore;
    if (!ControllaUso(a, 0, {}, errore))
        return ErroreUso(a, errore);
    const SceltaDati scelta = SceltaDatiCli(a);
    const StatoDati stato = LeggiStatoDati(scelta.cartella);
    const std::string data = DataItaliana(stato.aggiornatiAl);
    if (a.json) {
        OggettoJson j;
        j.TestoUtf8("cartella", scelta.mostrata)
            .TestoUtf8("origine", NomeOrigine(scelta.origine))
            .TestoUtf8("aggiornati_al", data)
            .Intero("comuni", stato.comuni);
        // A negative count means the number is unknown: JSON writes null and the text leaves the
        // value empty.
        if (stato.comuniAttivi >= 0)
            j.Intero("comuni_attivi", stato.comuniAttivi);
        else
            j.Grezzo("comuni_attivi", "null");
        Stampa(j.Intero("stati", stato.stati).Booleano("integri", stato.integri).Testo());
    } else {
        Stampa(Riga("cartella", scelta.mostrata) + Riga("origine", NomeOrigine(scelta.origine)) +
               Riga("aggiornati_al", data) + Riga("comuni", std::to_string(stato.comuni)) +
               Riga("comuni_attivi",
                    stato.comuniAttivi >= 0 ? std::to_string(stato.comuniAttivi) : "") +
               Riga("stati", std::to_string(stato.stati)) +
               Riga("integri", stato.integri ? "s\xC3\xAC" : "no"));
    }
    // Damage is told as every command tells it, after the report.
    if (stato.errore) {
        // The report is printed first even for damaged data; the damage then gives exit status 2.
        StampaErrore("velmora-cli: " + stato.errore->Messaggio() + '\n');
        return UscitaErrore;
    }
    return UscitaRiuscita;
}

// The array is built by hand. Each OggettoJson text ends in a line feed, which is removed before
// the next ", " or the closing bracket. An empty vector gives [], and two changes give [{...},
// {...}].
std::string CambiJson(const std::vector<CambioLuogo> &cambi)
{
    std::string json = "[";
    for (const CambioLuogo &c : cambi) {
        // More than the opening "[" means an object is already in, so a separator is needed.
        if (json.size() > 1)
            json += ", ";
        std::string oggetto = OggettoJson()
                                  .Testo("codice", c.codice)
                                  .Testo("luogo", c.luogo)
                                  .Testo("provincia", c.provincia)
                                  .Testo("dal", DataItaliana(c.dal))
                                  .Testo();
        oggetto.pop_back(); // the line feed
        json += oggetto;
    }
    return json + "]";
}

// Only --comuni, which is required, and --stati are accepted, and there are no positional
// arguments. The request carries both the installed folder and the folder now in use, so the
// builder can compare the new data against them.
int Aggiorna(const Argomenti &a)
{
    std::string errore;
    if (!ControllaUso(a, 0, {"comuni", "stati"}, errore))
        return ErroreUso(a, errore);
    const auto comuni = a.opzioni.find("comuni");
    if (comuni == a.opzioni.end())
        return ErroreUso(a, "manca --comuni FILE per " + a.comando);
    RichiestaAggiornamento richiesta;
    richiesta.fileComuni = comuni->second;
    if (const auto stati = a.opzioni.find("stati"); stati != a.opzioni.end())
        richiesta.fileStati = stati->second;
    richiesta.cartellaInstallata = CartellaInstallata();
    // This choice may print on standard error a warning about a per-user set that was ignored.
    richiesta.cartellaInUso = SceltaDatiCli(a).cartella;
    richiesta.passo = PassoDiProva();
    const EsitoAggiornamento esito = AggiornaDati(richiesta);
    if (esito.errore) {
        // The sources' own bytes (UTF-8) are quoted in the message as they are.
        const std::string messaggio = "velmora-cli: " + esito.errore->messaggio;
        StampaErrore(messaggio + '\n');
        if (a.json)
            Stampa(OggettoJson().TestoUtf8("errore", esito.errore->messaggio).Testo());
        // A fault in the sources is a refusal (1); any other failure is an error (2).
        return esito.errore->sorgente ? UscitaRifiuto : UscitaErrore;
    }
    // The update succeeded but the installed data are still chosen: a warning only, and the status
    // stays 0.
    if (!esito.inUso)
        StampaErrore("velmora-cli: i dati installati con il programma sono aggiornati almeno "
                     "quanto questi, e restano in uso\n");
    const CambiDati &c = esito.cambi;
    // The JSON answer lists the changes themselves but not the counts that the text gives.
    if (a.json) {
        Stampa(OggettoJson()
                   .TestoUtf8("cartella", esito.cartella)
                   .TestoUtf8("aggiornati_al", DataItaliana(esito.aggiornatiAl))
                   .Grezzo("nuovi", CambiJson(c.nuovi))
                   .Grezzo("cessati", CambiJson(c.cessati))
                   .Grezzo("rinominati", CambiJson(c.rinominati))
                   .Grezzo("cambi_provincia", CambiJson(c.cambiProvincia))
                   .Testo());
        return UscitaRiuscita;
    }
    std::string testo = Riga("cartella", esito.cartella) +
                        Riga("aggiornati_al", DataItaliana(esito.aggiornatiAl)) +
                        Riga("comuni", std::to_string(esito.figure.comuni)) +
                        Riga("comuni_attivi", std::to_string(esito.figure.comuniAttuali)) +
                        Riga("stati", std::to_string(esito.figure.stati)) +
                        Riga("nuovi", std::to_string(c.nuovi.size())) +
                        Riga("cessati", std::to_string(c.cessati.size())) +
                        Riga("rinominati", std::to_string(c.rinominati.size())) +
                        Riga("cambi_provincia", std::to_string(c.cambiProvincia.size()));
    // After the count lines, each change adds one tab-separated line: its kind, then code, place,
    // province and date, with the engine text converted to UTF-8.
    auto righe = [&](const char *tipo, const std::vector<CambioLuogo> &cambi) {
        for (const CambioLuogo &v : cambi)
            testo += std::string(tipo) + '\t' + Utf8(v.codice) + '\t' + Utf8(v.luogo) + '\t' +
                     Utf8(v.provincia) + '\t' + DataItaliana(v.dal) + '\n';
    };
    righe("nuovo", c.nuovi);
    righe("cessato", c.cessati);
    righe("rinominato", c.rinominati);
    righe("cambio provincia", c.cambiProvincia);
    Stampa(testo);
    return UscitaRiuscita;
}

// This takes no options or arguments. Restoring works on the per-user folder and uses the same
// test hook as an update. On success the text output is empty, while JSON names the installed
// folder now in use.
int Ripristina(const Argomenti &a)
{
    std::string errore;
    if (!ControllaUso(a, 0, {}, errore))
        return ErroreUso(a, errore);
    if (auto e = RipristinaDati(CartellaDatiUtente(), PassoDiProva()))
        return ErroreDati(a, *e);
    if (a.json)
        Stampa(OggettoJson().TestoUtf8("cartella", CartellaInstallata()).Testo());
    return UscitaRiuscita;
}

} // namespace

// The first positional argument picks the subcommand. The copy is renamed "dati X" and loses that
// argument, so the handlers' messages name the full subcommand and their count checks see only
// their own arguments.
int ComandoDati(const Argomenti &a)
{
    if (a.posizionali.empty())
        return ErroreUso(a, "manca il sottocomando di dati");
    Argomenti sotto = a;
    sotto.comando = "dati " + a.posizionali.front();
    sotto.posizionali.erase(sotto.posizionali.begin());
    // The name is read from a, because sotto no longer holds it.
    const std::string &nome = a.posizionali.front();
    if (nome == "stato")
        return Stato(sotto);
    if (nome == "aggiorna")
        return Aggiorna(sotto);
    if (nome == "ripristina")
        return Ripristina(sotto);
    // Reported against a, so the usage error names the whole `dati` command.
    return ErroreUso(a, "sottocomando sconosciuto: dati " + nome);
}
