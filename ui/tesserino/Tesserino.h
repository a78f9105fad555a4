#pragma once

// The code card ("tesserino"): a 338 x 216 picture on which the personal data, the code, the
// year of issue and the user's line of text are painted. Every operation here paints into the
// in-memory picture it is given and takes plain values, so the main window, the preferences
// window and the tests all call the same code. A paletted picture is turned into a 32-bit one
// before it is painted on.
//
// Each text is painted over its blanking first: the "room" of its field is filled with
// white, as wide as a fixed run of capital M's in the same font and as tall as any character
// of the font can reach, accents above capitals and descenders included. The text is then
// painted clipped to the same room, so that a value too long for its place never runs over
// the labels beside it and nothing of an old value survives a new one. Painting with white
// as the colour therefore empties the card.
//
// Besides painting into a picture, the card can be kept as what was last painted in each
// room (StatoTesserino) and drawn whole on any painter: the screen at its own pixel ratio,
// a printer or a PDF page, where the texts stay texts and the lines lines.

#include <array>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

// Screen resolution class: "large" when the screen's logical resolution is above 96 pixels per
// inch. Every font size depends on it. Large sizes are rendered as on a 120-dpi screen, normal
// ones as on a 96-dpi screen, so the picture keeps its pixel layout on every machine.
enum class ClasseRisoluzione { Normale, Grande };

// The class of the primary screen (normal when there is none, as on a headless run).
ClasseRisoluzione ClasseRisoluzioneSchermo();

// The personal data painted on the card, as the main window's fields hold them. Surname, first
// name and place are trimmed by the painter; the other texts are painted exactly as they are.
struct DatiTesserino
{
    QString codice; // display form: groups of 3, 3, 5 and 5 characters separated by blanks
    QString cognome;
    QString nome;
    QString sesso;
    QString luogo;
    QString provincia;
    QString dataNascita; // dd/mm/yyyy
};

// User-text metrics, fixed once at start-up: font size 6 points and width limit W = 270 pixels
// at normal resolution, 5 points and 268 pixels on a large screen.
struct MetricheTestoUtente
{
    int punti = 6;
    int larghezzaMassima = 270;
};
MetricheTestoUtente MetricheTestoUtentePer(ClasseRisoluzione classe);

// Size and position constants of the card picture.
inline constexpr int LarghezzaTesserino = 338;
inline constexpr int AltezzaTesserino = 216;
inline constexpr QPoint PosizioneCodice{58, 100};
inline constexpr QPoint PosizioneCognome{58, 124};
inline constexpr QPoint PosizioneNome{58, 141};
inline constexpr QPoint PosizioneSesso{298, 141};
inline constexpr QPoint PosizioneLuogo{58, 160};
inline constexpr QPoint PosizioneProvincia{58, 177};
inline constexpr QPoint PosizioneDataNascita{199, 177};
inline constexpr QPoint PosizioneAnnoEmissione{9, 192};
inline constexpr QPoint PosizioneTestoUtente{56, 204};
// The year of issue is always green (clGreen).
inline constexpr QRgb ColoreAnnoEmissione = 0xFF008000;

// A fresh card: the picture shipped with the program (":/card/tesserino.png"), in a format
// QPainter can paint on (32 bits per pixel, every pixel opaque).
QImage TesserinoVuoto();
// The same card drawn with twice the pixels each way (":/card/tesserino@2x.png"), for screens
// above 100 % and for printing; the fresh card enlarged when that picture is missing.
QImage TesserinoVuotoDoppio();

// The fonts of the card, loaded from the program's resources on first use: Arial bold at the
// given size in points (a metric-compatible substitute), turned into pixels for the resolution
// class, and the small font of the user text at the size fixed at start-up.
QFont FontArialGrassetto(int punti, ClasseRisoluzione classe);
QFont FontTestoUtente(const MetricheTestoUtente &metriche);

// Width in pixels of a user text (trailing blanks included, as given) in the user-text font.
int LarghezzaTestoUtente(const QString &testo, const MetricheTestoUtente &metriche);

// Paints the code (Arial bold 13/11 points) in the code colour and the six data texts (Arial
// bold 9/7 points) in the data colour, each over its blanking run. White for both colours
// empties the data area.
void DisegnaDatiTesserino(QImage &tesserino, const DatiTesserino &dati, QColor coloreCodice,
                          QColor coloreDati, ClasseRisoluzione classe);

// The same with the two colour texts of the settings (CFColor, AltriDatiColor), converted each
// time. The main window hides its six personal-data fields before calling it.
void MostraSulTesserino(QImage &tesserino, const DatiTesserino &dati, const QString &cfColor,
                        const QString &altriDatiColor, ClasseRisoluzione classe);

// Paints the user text right-aligned in the bottom band: padded on the left with blanks until
// its width exceeds W - 5, over a white run of 34 M's (27 on a large screen) at (56, 204).
// An empty text only clears the band. Font size and W come from the start-up metrics; the
// run length from the current resolution class.
void DisegnaTestoUtente(QImage &tesserino, const QString &testo, QColor colore,
                        const MetricheTestoUtente &metriche, ClasseRisoluzione classe);

// The padded text that DisegnaTestoUtente paints (exposed for the preferences window and tests).
QString TestoUtenteAllineato(const QString &testo, const MetricheTestoUtente &metriche);

// The places of the card that take a text, in the order they are painted.
enum class CampoTesserino {
    Codice,
    Cognome,
    Nome,
    Sesso,
    Luogo,
    Provincia,
    DataNascita,
    AnnoEmissione,
    TestoUtente,
};
inline constexpr int NumeroCampiTesserino = 9;

// The room of a field: the rectangle its blanking fills with white and its text is clipped
// to. It starts at the field's position, is as wide as the field's run of M's and covers
// every row a character of the font can ink (the accent of a capital above the text's cell,
// the tail of a descender below it).
QRect StanzaCampo(CampoTesserino campo, ClasseRisoluzione classe,
                  const MetricheTestoUtente &metriche);

// Paints the year of issue in green (Arial bold 12/10 points over "MMMM" at (9, 192)) and,
// when the user text has at least one character, the user text in its colour.
void DisegnaPiedeTesserino(QImage &tesserino, const QString &annoEmissione,
                           const QString &testoUtente, QColor coloreTestoUtente,
                           const MetricheTestoUtente &metriche, ClasseRisoluzione classe);

// The card as the user sees it: the picture as shipped and, in each room, the text last
// painted there with its colour. Painting a field again replaces what its room held, as
// painting over the picture does; white leaves the room empty.
class StatoTesserino
{
public:
    void DisegnaDati(const DatiTesserino &dati, QColor coloreCodice, QColor coloreDati,
                     ClasseRisoluzione classe);
    // DisegnaDati with the two colour texts of the settings (CFColor, AltriDatiColor).
    void MostraDati(const DatiTesserino &dati, const QString &cfColor,
                    const QString &altriDatiColor, ClasseRisoluzione classe);
    void DisegnaTestoUtente(const QString &testo, QColor colore,
                            const MetricheTestoUtente &metriche, ClasseRisoluzione classe);
    void DisegnaPiede(const QString &annoEmissione, const QString &testoUtente,
                      QColor coloreTestoUtente, const MetricheTestoUtente &metriche,
                      ClasseRisoluzione classe);

    // Draws the whole card on `pittore` in card pixels (338 x 216 from the painter's
    // origin): the picture as shipped (the one with twice the pixels where the painter
    // enlarges), then each room's blanking and text.
    void Disegna(QPainter &pittore) const;

    // The card as a picture `rapporto` times as many pixels wide and high as the card
    // (its device pixel ratio set accordingly); 1 gives the 338 x 216 picture.
    QImage Immagine(qreal rapporto = 1.0) const;

    // One room's content: where the text goes, its font, the text and its colour.
    struct Scritta
    {
        bool dipinta = false;
        QRect stanza;
        QPoint posizione;
        QFont font;
        QString testo;
        QColor colore;
    };

private:
    std::array<Scritta, NumeroCampiTesserino> m_scritte;
};
