// The player over the synthesiser: the tune rendered to a WAV file sounds for its whole
// length; the failures each give their message; a short tune played into a file (no audio
// device) ends, the clock tick starts it again, switching off stops it at once, and a music
// that failed to open leaves the tick quiet.

#include "LettoreMidi.h"
#include "Melodia.h"
#include "Sottofondo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A folder of its own under the system's temporary directory, removed at the end.
class CartellaTemporanea
{
public:
    CartellaTemporanea()
        : m_percorso(fs::temp_directory_path() / ("velmora-musica-" + std::to_string(::getpid()) +
                                                  "-" + std::to_string(s_contatore++)))
    {
        fs::create_directories(m_percorso);
    }
    ~CartellaTemporanea() { fs::remove_all(m_percorso); }
    fs::path operator/(const std::string &nome) const { return m_percorso / nome; }

private:
    static inline int s_contatore = 0;
    fs::path m_percorso;
};

void Scrivi(const fs::path &percorso, const std::vector<std::uint8_t> &byte)
{
    std::ofstream out(percorso, std::ios::binary);
    out.write(reinterpret_cast<const char *>(byte.data()),
              static_cast<std::streamsize>(byte.size()));
    ASSERT_TRUE(out) << percorso;
}

// A tune of a few notes, `millisecondi` long at 120 beats a minute (480 ticks a beat).
std::vector<std::uint8_t> BreveMelodia(int millisecondi)
{
    ScrittoreMidi midi(480);
    midi.Tempo(0, 120);
    midi.Programma(0, 0, 0);
    const auto fine = static_cast<std::uint32_t>(millisecondi * 480 / 500);
    for (std::uint32_t t = 0; t + 120 <= fine; t += 120)
        midi.Nota(t, 110, 0, 60 + static_cast<int>(t / 120) % 12, 100);
    midi.Fine(fine);
    return midi.Byte();
}

// The samples of a 16-bit PCM WAV file and its layout.
struct Wav
{
    int canali = 0;
    int frequenza = 0;
    std::vector<std::int16_t> campioni;
    double Secondi() const
    {
        return canali && frequenza ? double(campioni.size()) / canali / frequenza : 0.0;
    }
    // Root mean square of the samples from second `da` to second `a`, on 0..1.
    double Energia(double da, double a) const
    {
        const auto inizio = static_cast<std::size_t>(da * frequenza) * canali;
        const auto fine =
            std::min(campioni.size(), static_cast<std::size_t>(a * frequenza) * canali);
        double somma = 0;
        for (std::size_t i = inizio; i < fine; ++i)
            somma += double(campioni[i]) * campioni[i];
        return fine > inizio ? std::sqrt(somma / double(fine - inizio)) / 32768.0 : 0.0;
    }
};

Wav LeggiWav(const fs::path &percorso)
{
    std::ifstream in(percorso, std::ios::binary);
    const std::string byte{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Wav wav;
    auto intero = [&byte](std::size_t pos, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(byte[pos + static_cast<std::size_t>(i)]);
        return v;
    };
    if (byte.size() < 12 || byte.compare(0, 4, "RIFF") != 0 || byte.compare(8, 4, "WAVE") != 0)
        return wav;
    for (std::size_t pos = 12; pos + 8 <= byte.size();) {
        const std::string nome = byte.substr(pos, 4);
        const std::uint32_t lunghezza = intero(pos + 4, 4);
        const std::size_t dati = pos + 8;
        if (nome == "fmt " && dati + 16 <= byte.size()) {
            EXPECT_EQ(intero(dati, 2), 1u) << "PCM";
            wav.canali = static_cast<int>(intero(dati + 2, 2));
            wav.frequenza = static_cast<int>(intero(dati + 4, 4));
            EXPECT_EQ(intero(dati + 14, 2), 16u) << "bit per campione";
        } else if (nome == "data") {
            const std::size_t n = std::min<std::size_t>(lunghezza, byte.size() - dati) / 2;
            wav.campioni.resize(n);
            std::memcpy(wav.campioni.data(), byte.data() + dati, n * 2);
        }
        pos = dati + lunghezza + (lunghezza & 1);
    }
    return wav;
}

bool Entro(const std::function<bool()> &condizione, std::chrono::milliseconds limite)
{
    const auto fine = std::chrono::steady_clock::now() + limite;
    while (!condizione()) {
        if (std::chrono::steady_clock::now() > fine)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A short tune played into a file ("file" driver, in real time, no audio device): the
// folder, the player and the music switch over it.
struct MusicaInUnFile
{
    MusicaInUnFile()
    {
        Scrivi(midi, BreveMelodia(300));
        lettore.ImpostaFile(midi.string());
    }
    CartellaTemporanea cartella;
    const fs::path midi = cartella / "breve.mid";
    const fs::path uscita = cartella / "uscita.wav";
    LettoreMidi lettore{{"file", uscita.string()}};
    Sottofondo musica{lettore};
};

TEST(Lettore, LaMelodiaRenderizzataSuonaPerTuttaLaSuaDurata)
{
    ASSERT_FALSE(FontSonoroPredefinito().empty()) << "no General MIDI sound font installed";
    CartellaTemporanea cartella;
    const fs::path midi = fs::path(VELMORA_SOURCE_DIR) / "data" / NomeFileMelodia;
    const fs::path wav = cartella / "melodia.wav";
    const ErroreMusica errore = RenderizzaWav(midi.string(), wav.string(), {}, 22050);
    ASSERT_FALSE(errore) << *errore;

    const Wav letto = LeggiWav(wav);
    EXPECT_EQ(letto.canali, 2);
    EXPECT_EQ(letto.frequenza, 22050);
    // The file ends with the last note; rendering goes by whole blocks of samples.
    EXPECT_NEAR(letto.Secondi(), DurataDezeriredudi, 0.1);
    // Something is heard in every tenth of the tune, not only at its start.
    for (int decimo = 0; decimo < 10; ++decimo) {
        SCOPED_TRACE(decimo);
        EXPECT_GT(letto.Energia(decimo * 6.0, decimo * 6.0 + 6.0), 0.01);
    }
}

TEST(Lettore, OgniFallimentoHaIlSuoMessaggio)
{
    CartellaTemporanea cartella;
    const fs::path midi = cartella / "breve.mid";
    Scrivi(midi, BreveMelodia(500));
    const fs::path testo = cartella / "testo.mid";
    std::ofstream(testo) << "non sono musica";
    const fs::path fontFinto = cartella / "finto.sf2";
    std::ofstream(fontFinto) << "RIFF? no";
    const std::string font = FontSonoroPredefinito();

    struct Caso
    {
        const char *nome;
        std::string file;
        std::string font;
        std::string driver;
        std::string messaggio; // the start of the message
    };
    const Caso casi[] = {
        {"file mancante", (cartella / "manca.mid").string(), font, "file",
         "File musicale non trovato: \"" + (cartella / "manca.mid").string() + "\""},
        {"nome vuoto", "", font, "file", "File musicale non trovato: \"\""},
        {"non MIDI", testo.string(), font, "file",
         "Il file musicale \"" + testo.string() + "\" non è un file MIDI"},
        {"banco mancante", midi.string(), (cartella / "manca.sf2").string(), "file",
         "Banco di suoni non valido: \"" + (cartella / "manca.sf2").string() + "\""},
        {"banco non valido", midi.string(), fontFinto.string(), "file",
         "Banco di suoni non valido: \"" + fontFinto.string() + "\""},
        {"nessun dispositivo", midi.string(), font, "nessuno",
         "Nessun dispositivo audio disponibile per il sottofondo musicale"},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        LettoreMidi lettore({caso.driver, (cartella / "uscita.wav").string()}, caso.font);
        lettore.ImpostaFile(caso.file);
        const ErroreMusica errore = lettore.Apri();
        ASSERT_TRUE(errore);
        EXPECT_EQ(errore->substr(0, caso.messaggio.size()), caso.messaggio);
        EXPECT_FALSE(lettore.Aperto());
        EXPECT_TRUE(lettore.Fermo());
        EXPECT_TRUE(lettore.Suona());
        EXPECT_TRUE(lettore.Riavvolgi());
        lettore.Ferma(); // harmless on a closed player

        if (caso.driver == "file") {
            EXPECT_TRUE(RenderizzaWav(caso.file, (cartella / "r.wav").string(), caso.font))
                << "the renderer checks the same files";
        }
    }
}

TEST(Lettore, IlSottofondoRipartePoiSiFermaSubito)
{
    MusicaInUnFile prova;
    LettoreMidi &lettore = prova.lettore;
    Sottofondo &musica = prova.musica;

    musica.Mantieni(); // off: nothing happens
    EXPECT_TRUE(lettore.Fermo());

    const ErroreMusica errore = musica.Accendi();
    ASSERT_FALSE(errore) << *errore;
    EXPECT_TRUE(musica.Acceso());
    EXPECT_FALSE(lettore.Fermo());
    musica.Mantieni(); // still playing: no restart
    EXPECT_EQ(musica.Ripartenze(), 0);

    for (int giro = 1; giro <= 2; ++giro) {
        ASSERT_TRUE(Entro([&] { return lettore.Fermo(); }, std::chrono::seconds(5)));
        musica.Mantieni();
        EXPECT_EQ(musica.Ripartenze(), giro);
        EXPECT_FALSE(lettore.Fermo());
    }

    musica.Spegni();
    EXPECT_TRUE(lettore.Fermo());
    EXPECT_FALSE(musica.Acceso());
    musica.Mantieni(); // off again: the tick leaves it stopped
    EXPECT_TRUE(lettore.Fermo());
    EXPECT_EQ(musica.Ripartenze(), 2);
    EXPECT_GT(fs::file_size(prova.uscita), 44u);
}

// Switched off, the music lets its audio output go: the file driver stops writing (an open
// output renders silence for as long as it exists). Switched on again, it writes anew.
TEST(Lettore, SpentoChiudeLUscitaAudio)
{
    MusicaInUnFile prova;
    LettoreMidi &lettore = prova.lettore;
    Sottofondo &musica = prova.musica;
    const fs::path &uscita = prova.uscita;

    for (int giro = 0; giro < 2; ++giro) {
        const ErroreMusica errore = musica.Accendi();
        ASSERT_FALSE(errore) << *errore;
        EXPECT_TRUE(lettore.Aperto());
        const auto cresce = [&] {
            std::error_code e;
            return fs::exists(uscita, e) && fs::file_size(uscita, e) > 44 * 1024;
        };
        ASSERT_TRUE(Entro(cresce, std::chrono::seconds(5)));

        musica.Spegni();
        EXPECT_FALSE(lettore.Aperto());
        const auto dimensione = fs::file_size(uscita);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(fs::file_size(uscita), dimensione) << "the audio output still writes";
        fs::remove(uscita);
    }
}

// Switching the music on and off in quick succession, as a user clicking the button does:
// each time the output and the player go while the output's thread may be running the
// player's clock. The program must come through every cycle (an output deleted after its
// player could call the player back half destroyed).
TEST(Lettore, AccesoESpentoInFretta)
{
    MusicaInUnFile prova;
    LettoreMidi &lettore = prova.lettore;
    Sottofondo &musica = prova.musica;
    for (int giro = 0; giro < 20; ++giro) {
        const ErroreMusica errore = musica.Accendi();
        ASSERT_FALSE(errore) << *errore;
        std::this_thread::sleep_for(std::chrono::milliseconds(giro % 4 * 10));
        musica.Mantieni();
        musica.Spegni();
        ASSERT_FALSE(lettore.Aperto());
    }
}

TEST(Lettore, UnSottofondoNonApertoLasciaQuietoIlTick)
{
    CartellaTemporanea cartella;
    LettoreMidi lettore({"file", (cartella / "uscita.wav").string()});
    lettore.ImpostaFile((cartella / "manca.mid").string());
    Sottofondo musica(lettore);
    EXPECT_TRUE(musica.Accendi());
    EXPECT_FALSE(musica.Acceso());
    for (int tick = 0; tick < 5; ++tick)
        musica.Mantieni();
    EXPECT_EQ(musica.Ripartenze(), 0);
    EXPECT_FALSE(lettore.Aperto());

    // Once the file is there, the next switch on plays it.
    Scrivi(cartella / "manca.mid", BreveMelodia(300));
    EXPECT_FALSE(musica.Accendi());
    EXPECT_TRUE(musica.Acceso());
    musica.Spegni();
}

} // namespace
