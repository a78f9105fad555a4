#pragma once

// The rotating banners of the main window: the GIF pictures in the banner directory, read
// with giflib, and the table of frames that the clock tick rotates.

#include <QImage>
#include <QString>

#include <array>

// The first picture of a GIF file as a 32-bit image (transparent pixels stay transparent).
// A file that cannot be opened or decoded gives a null image and the reason in `errore`.
struct EsitoGif
{
    QImage immagine;
    QString errore;
};
EsitoGif CaricaGif(const QString &percorso);

// One frame of the banner table; every field is a text, an empty image is a free slot.
struct FrameBanner
{
    QString immagine;  // full path of the GIF picture
    QString secondi;   // display time in seconds
    QString link;      // opened when the banner is clicked
    QString hint;      // tooltip of the picture
    QString marcatore; // "StartFrame" on the first frame of a banner
    QString colore;    // background of the banner panel, a colour text
};

// File names of the built-in banners inside the banner directory.
inline constexpr const char *BannerBenvenuto = "tfuvelmora120x90.gif";
inline constexpr const char *BannerIdeato = "velmoraideato120x90.gif";
inline constexpr const char *BannerProdotto = "velmoraarchivio120x90.gif";

// Link targets of the product.
inline constexpr const char *IndirizzoSito = "https://www.velmora.it/";
inline constexpr const char *IndirizzoSitoProduttore = "https://www.velmora.it/prodotti/";
inline constexpr const char *IndirizzoPosta = "info@velmora.it";

class Banner
{
public:
    static constexpr int Posti = 6;

    // Writes the built-in frames into slots 0 upwards (pictures in `cartella`), count 3,
    // current index 1.
    void Costruisci(const QString &cartella);

    int Conteggio() const { return m_conteggio; }
    int Indice() const { return m_indice; }
    const FrameBanner &Frame(int indice) const { return m_frame[static_cast<std::size_t>(indice)]; }
    const FrameBanner &Corrente() const { return Frame(m_indice); }

    // Skips free slots forward from the current index (wrapping) so that it names a picture.
    void SaltaPostiLiberi();
    // The clock tick's step: one slot on, wrapping past the count, skipping free slots.
    void AvanzaUnPosto();
    // Next and previous banner: moves to the next or previous frame marked "StartFrame".
    void Avanti();
    void Indietro();

    // Moment at which the next frame is due, in days: the day's number with the time of day
    // as its fraction, so that a frame due after midnight still comes. 0 makes it due at once.
    double prossimo = 0.0;

private:
    std::array<FrameBanner, Posti> m_frame;
    int m_conteggio = 0;
    int m_indice = 0;
};
