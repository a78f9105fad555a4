#pragma once

// The background-music player: standard MIDI files played by the FluidSynth synthesiser with
// a General MIDI sound font, through the desktop's audio or into a file.

#include <memory>
#include <optional>
#include <string>

// An expected failure of the music: the Italian message to show; empty when all went well.
using ErroreMusica = std::optional<std::string>;

// Where the synthesiser's sound goes.
struct UscitaAudio
{
    // Empty: the desktop's audio, trying PulseAudio, PipeWire, ALSA and SDL in this order.
    // Otherwise one FluidSynth audio driver by name ("file" writes `file` as it plays, in real
    // time, which needs no audio device).
    std::string driver;
    std::string file;
};

// The General MIDI sound fonts looked for when none is given, first found first.
inline constexpr const char *FontSonoriPredefiniti[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
};

// The first default sound font that exists, or an empty text.
std::string FontSonoroPredefinito();

// Open, play, stop, rewind and "has it stopped" over one MIDI file.
class LettoreMidi
{
public:
    // `fontSonoro` empty: the first of FontSonoriPredefiniti that exists.
    explicit LettoreMidi(UscitaAudio uscita = {}, std::string fontSonoro = {});
    ~LettoreMidi();
    LettoreMidi(const LettoreMidi &) = delete;
    LettoreMidi &operator=(const LettoreMidi &) = delete;

    // The file that Apri opens; setting it closes an open file.
    void ImpostaFile(const std::string &percorso);
    const std::string &File() const { return m_file; }

    // Checks the file, loads the sound font, opens the audio output and readies the file
    // from its start. A missing or non-MIDI file, a missing sound font or no audio device
    // give the message and leave the player closed.
    ErroreMusica Apri();
    void Chiudi();
    bool Aperto() const;

    // Starts or resumes playing; fails only when the player is not open.
    ErroreMusica Suona();
    // Stops at once: the player halts and every sounding note is silenced.
    void Ferma();
    // Back to the start of the file, stopped; notes still fading out are left to fade.
    ErroreMusica Riavvolgi();
    // True while the tune is not playing: never started, stopped, or its last event played
    // (the last notes may still be fading out).
    bool Fermo() const;

private:
    struct Stato;
    ErroreMusica PreparaRiproduttore();

    UscitaAudio m_uscita;
    std::string m_fontSonoro;
    std::string m_file;
    std::unique_ptr<Stato> m_stato;
};

// Renders a whole MIDI file, up to its last event, through the synthesiser into a WAV file
// (16-bit stereo at `frequenza` samples a second) as fast as it can; no audio device is
// needed.
ErroreMusica RenderizzaWav(const std::string &midi, const std::string &wav,
                           const std::string &fontSonoro = {}, int frequenza = 44100);
