/*
 * Wraps the FluidSynth library to play one MIDI file in the background, or to render one to a WAV
 * file. FluidSynth's log output is captured into a single global last-error text, which is cleared
 * before each attempt and appended to the message of any failure. LettoreMidi::Apri builds a Stato
 * in order: settings, then a synthesiser with its sound font, then an audio output, then a player
 * loaded with the file. Suona, Ferma, Riavvolgi and Fermo then act on that player. RenderizzaWav
 * goes through the same steps without an audio device and drives a file renderer block by block
 * until Finito says the tune is over.
 */
#include "LettoreMidi.h"

#include <fluidsynth.h>

#include <filesystem>
#include <mutex>

namespace {

// FluidSynth reports its errors through a log function; the last one is kept, so that a
// failure can say why, and nothing is printed.
std::mutex g_mutexLog;
std::string g_ultimoErrore;

// Only levels up to FLUID_ERR (panic and error) are kept; warnings, info and debug are dropped. A
// later error overwrites an earlier one.
void RegistraErrore(int livello, const char *messaggio, void *)
{
    if (livello > FLUID_ERR || !messaggio)
        return;
    std::lock_guard<std::mutex> blocco(g_mutexLog);
    g_ultimoErrore = messaggio;
}

void InstallaLog()
{
    // FluidSynth's log functions are process-wide, so they are set once even when several players
    // or renders start, possibly from different threads. Every level is routed here, so none
    // reaches FluidSynth's own printing.
    static std::once_flag fatto;
    std::call_once(fatto, [] {
        for (int livello : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(livello, RegistraErrore, nullptr);
    });
}

// Called before each attempt, so that a reason left by an earlier failure is not attached to a new
// one.
void AzzeraErrore()
{
    std::lock_guard<std::mutex> blocco(g_mutexLog);
    g_ultimoErrore.clear();
}

// With a captured error "X", "Impossibile avviare il sintetizzatore" becomes "Impossibile avviare
// il sintetizzatore (X)"; with none, the message is returned unchanged.
std::string ConMotivo(std::string messaggio)
{
    std::lock_guard<std::mutex> blocco(g_mutexLog);
    if (!g_ultimoErrore.empty())
        messaggio += " (" + g_ultimoErrore + ")";
    return messaggio;
}

std::string Scelto(const std::string &fontSonoro)
{
    // When no default font exists either, the result stays empty and ControllaFile reports that no
    // sound font is installed.
    return fontSonoro.empty() ? FontSonoroPredefinito() : fontSonoro;
}

// The checks before any synthesiser is built: the file and the sound font.
ErroreMusica ControllaFile(const std::string &midi, const std::string &fontSonoro)
{
    // The error_code overloads make a filesystem failure count as "not a regular file" instead of
    // throwing.
    std::error_code errore;
    if (midi.empty() || !std::filesystem::is_regular_file(midi, errore))
        return "File musicale non trovato: \"" + midi + "\"";
    if (!fluid_is_midifile(midi.c_str()))
        return "Il file musicale \"" + midi + "\" non è un file MIDI";
    if (fontSonoro.empty())
        return std::string("Nessun banco di suoni General MIDI installato");
    if (!std::filesystem::is_regular_file(fontSonoro, errore) ||
        !fluid_is_soundfont(fontSonoro.c_str()))
        return "Banco di suoni non valido: \"" + fontSonoro + "\"";
    return std::nullopt;
}

struct Impostazioni
{
    // Created by the member initialiser; it can be null, so callers check `p` before use.
    fluid_settings_t *p = new_fluid_settings();
    ~Impostazioni()
    {
        if (p)
            delete_fluid_settings(p);
    }
};

struct Sintetizzatore
{
    fluid_synth_t *p = nullptr;
    ~Sintetizzatore()
    {
        if (p)
            delete_fluid_synth(p);
    }
};

// The synthesiser's player goes on while the last notes fade out; the tune itself is over
// when its last event has been played, and that is when it starts again.
bool Finito(fluid_player_t *riproduttore)
{
    // Any status other than playing (ready, stopped, done) counts as finished.
    if (fluid_player_get_status(riproduttore) != FLUID_PLAYER_PLAYING)
        return true;
    const int totale = fluid_player_get_total_ticks(riproduttore);
    // A total of 0 ticks gives no end by position, so only the status can end it. With 61440 total
    // ticks, reaching tick 61440 is the end even while notes still ring.
    return totale > 0 && fluid_player_get_current_tick(riproduttore) >= totale;
}

} // namespace

std::string FontSonoroPredefinito()
{
    std::error_code errore;
    for (const char *percorso : FontSonoriPredefiniti)
        if (std::filesystem::is_regular_file(percorso, errore))
            return percorso;
    return {};
}

// Destroyed in this order: the audio output first, whose thread drives the synthesiser and,
// through it, the player's clock; then the player, the synthesiser and the settings. A player
// deleted while the output still runs can be called back half destroyed.
struct LettoreMidi::Stato
{
    Impostazioni impostazioni;
    Sintetizzatore sintetizzatore;
    fluid_audio_driver_t *uscita = nullptr;
    fluid_player_t *riproduttore = nullptr;

    ~Stato()
    {
        if (uscita)
            delete_fluid_audio_driver(uscita);
        if (riproduttore) {
            fluid_player_stop(riproduttore);
            delete_fluid_player(riproduttore);
        }
    }
};

LettoreMidi::LettoreMidi(UscitaAudio uscita, std::string fontSonoro)
    : m_uscita(std::move(uscita)), m_fontSonoro(std::move(fontSonoro))
{
    // Installed here so that failures of Apri can carry FluidSynth's reason.
    InstallaLog();
}

LettoreMidi::~LettoreMidi() = default;

void LettoreMidi::ImpostaFile(const std::string &percorso)
{
    // The open Stato's player was loaded with the old path, so it must go.
    Chiudi();
    m_file = percorso;
}

void LettoreMidi::Chiudi()
{
    m_stato.reset();
}

bool LettoreMidi::Aperto() const
{
    return m_stato != nullptr;
}

ErroreMusica LettoreMidi::Apri()
{
    // Closing first means a failed Apri leaves the player closed and never leaves an earlier tune
    // running.
    Chiudi();
    const std::string font = Scelto(m_fontSonoro);
    if (ErroreMusica errore = ControllaFile(m_file, font))
        return errore;

    AzzeraErrore();
    // Built in a local: any early return destroys the pieces made so far through Stato's
    // destructor. It becomes m_stato only once an output is open.
    auto stato = std::make_unique<Stato>();
    fluid_settings_t *impostazioni = stato->impostazioni.p;
    if (!impostazioni)
        return ConMotivo("Impossibile avviare il sintetizzatore");
    // Turns off FluidSynth's page-locking of sample memory.
    fluid_settings_setint(impostazioni, "synth.lock-memory", 0);
    stato->sintetizzatore.p = new_fluid_synth(impostazioni);
    if (!stato->sintetizzatore.p)
        return ConMotivo("Impossibile avviare il sintetizzatore");
    // The final 1 asks FluidSynth to reassign presets to the channels after the font is loaded.
    if (fluid_synth_sfload(stato->sintetizzatore.p, font.c_str(), 1) == FLUID_FAILED)
        return ConMotivo("Impossibile caricare il banco di suoni \"" + font + "\"");

    if (!m_uscita.driver.empty()) {
        // A driver name FluidSynth does not know opens nothing, not its default.
        if (fluid_settings_setstr(impostazioni, "audio.driver", m_uscita.driver.c_str()) ==
            FLUID_OK) {
            // The driver reads its settings when it is created, so the file name must be set
            // before new_fluid_audio_driver.
            if (!m_uscita.file.empty())
                fluid_settings_setstr(impostazioni, "audio.file.name", m_uscita.file.c_str());
            stato->uscita = new_fluid_audio_driver(impostazioni, stato->sintetizzatore.p);
        }
    } else {
        // fluid_settings_setstr rejects a name this FluidSynth build does not offer, so that name
        // is skipped. The first driver that actually opens is kept.
        for (const char *driver : {"pulseaudio", "pipewire", "alsa", "sdl2"}) {
            if (fluid_settings_setstr(impostazioni, "audio.driver", driver) != FLUID_OK)
                continue;
            stato->uscita = new_fluid_audio_driver(impostazioni, stato->sintetizzatore.p);
            if (stato->uscita)
                break;
        }
    }
    if (!stato->uscita)
        return std::string("Nessun dispositivo audio disponibile per il sottofondo musicale");

    // Moved in before PreparaRiproduttore, which works on m_stato; if the player fails, the reset
    // closes everything again.
    m_stato = std::move(stato);
    if (ErroreMusica errore = PreparaRiproduttore()) {
        m_stato.reset();
        return errore;
    }
    return std::nullopt;
}

ErroreMusica LettoreMidi::PreparaRiproduttore()
{
    // A previous player is stopped and deleted before its replacement is made. The new one has the
    // file added but is not playing, so it waits at the start.
    if (m_stato->riproduttore) {
        fluid_player_stop(m_stato->riproduttore);
        delete_fluid_player(m_stato->riproduttore);
    }
    m_stato->riproduttore = new_fluid_player(m_stato->sintetizzatore.p);
    if (!m_stato->riproduttore ||
        fluid_player_add(m_stato->riproduttore, m_file.c_str()) != FLUID_OK)
        return ConMotivo("Impossibile leggere il file musicale \"" + m_file + "\"");
    return std::nullopt;
}

ErroreMusica LettoreMidi::Suona()
{
    if (!m_stato || !m_stato->riproduttore)
        return std::string("Il sottofondo musicale non è aperto");
    if (fluid_player_play(m_stato->riproduttore) != FLUID_OK)
        return ConMotivo("Impossibile suonare il file musicale \"" + m_file + "\"");
    return std::nullopt;
}

void LettoreMidi::Ferma()
{
    if (!m_stato || !m_stato->riproduttore)
        return;
    // Stopping the player halts new events only. fluid_synth_all_sounds_off with -1 also silences
    // every channel at once.
    fluid_player_stop(m_stato->riproduttore);
    fluid_synth_all_sounds_off(m_stato->sintetizzatore.p, -1);
}

ErroreMusica LettoreMidi::Riavvolgi()
{
    if (!m_stato)
        return std::string("Il sottofondo musicale non è aperto");
    // A player that reached the end cannot be started again: a new one reads the file anew.
    return PreparaRiproduttore();
}

bool LettoreMidi::Fermo() const
{
    return !m_stato || !m_stato->riproduttore || Finito(m_stato->riproduttore);
}

ErroreMusica RenderizzaWav(const std::string &midi, const std::string &wav,
                           const std::string &fontSonoro, int frequenza)
{
    // Installed here too, since a render can run without any LettoreMidi having been built.
    InstallaLog();
    const std::string font = Scelto(fontSonoro);
    if (ErroreMusica errore = ControllaFile(midi, font))
        return errore;
    AzzeraErrore();
    Impostazioni impostazioni;
    fluid_settings_setint(impostazioni.p, "synth.lock-memory", 0);
    // Takes a double, so `frequenza` is converted; the file renderer writes at this rate.
    fluid_settings_setnum(impostazioni.p, "synth.sample-rate", frequenza);
    fluid_settings_setstr(impostazioni.p, "audio.file.name", wav.c_str());
    fluid_settings_setstr(impostazioni.p, "audio.file.type", "wav");
    fluid_settings_setstr(impostazioni.p, "audio.file.format", "s16");
    // The player's clock is the count of rendered samples, not the wall clock.
    fluid_settings_setstr(impostazioni.p, "player.timing-source", "sample");
    // No audio driver is made: the file renderer pulls audio from the synthesiser itself.
    Sintetizzatore sintetizzatore{new_fluid_synth(impostazioni.p)};
    if (!sintetizzatore.p)
        return ConMotivo("Impossibile avviare il sintetizzatore");
    if (fluid_synth_sfload(sintetizzatore.p, font.c_str(), 1) == FLUID_FAILED)
        return ConMotivo("Impossibile caricare il banco di suoni \"" + font + "\"");
    fluid_player_t *riproduttore = new_fluid_player(sintetizzatore.p);
    if (!riproduttore)
        return ConMotivo("Impossibile avviare il sintetizzatore");
    // Stays empty unless a step fails; either way, the cleanup below runs before returning.
    ErroreMusica errore;
    fluid_file_renderer_t *renderer = nullptr;
    if (fluid_player_add(riproduttore, midi.c_str()) != FLUID_OK ||
        fluid_player_play(riproduttore) != FLUID_OK) {
        errore = ConMotivo("Impossibile leggere il file musicale \"" + midi + "\"");
    } else if (!(renderer = new_fluid_file_renderer(sintetizzatore.p))) {
        errore = ConMotivo("Impossibile scrivere il file \"" + wav + "\"");
    } else {
        // Each block renders one period of samples to the file and, with the sample timing source,
        // advances the player's clock by the same amount.
        while (!Finito(riproduttore))
            if (fluid_file_renderer_process_block(renderer) != FLUID_OK) {
                errore = ConMotivo("Impossibile scrivere il file \"" + wav + "\"");
                break;
            }
    }
    // The renderer and player are deleted here. The synthesiser and settings then go through their
    // holders' destructors in reverse declaration order: synthesiser first, settings last.
    if (renderer)
        delete_fluid_file_renderer(renderer);
    fluid_player_stop(riproduttore);
    delete_fluid_player(riproduttore);
    return errore;
}
