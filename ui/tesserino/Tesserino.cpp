#include "Tesserino.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "Colori.h"

namespace {

// Pixels per inch at which points are turned into pixels for each resolution class.
constexpr int PixelPerPolliceNormale = 96;
constexpr int PixelPerPolliceGrande = 120;

// Point sizes by resolution class: normal, large.
constexpr int PuntiCodice[2] = {13, 11};
constexpr int PuntiDati[2] = {9, 7};
constexpr int PuntiAnno[2] = {12, 10};
// Blanking run of the user-text band, in M's.
constexpr int RunTestoUtente[2] = {34, 27};

int Indice(ClasseRisoluzione classe)
{
    return classe == ClasseRisoluzione::Grande ? 1 : 0;
}

int PuntiInPixel(int punti, ClasseRisoluzione classe)
{
    const int dpi =
        classe == ClasseRisoluzione::Grande ? PixelPerPolliceGrande : PixelPerPolliceNormale;
    // Rounded as the desktop does for a font's character height.
    return (punti * dpi + 36) / 72;
}

struct FamiglieCard
{
    QString arial;
    QString piccolo;
};

QString CaricaFamiglia(const QString &risorsa, const QString &riserva)
{
    const int id = QFontDatabase::addApplicationFont(risorsa);
    if (id < 0)
        return riserva;
    const QStringList famiglie = QFontDatabase::applicationFontFamilies(id);
    return famiglie.isEmpty() ? riserva : famiglie.first();
}

// The shipped fonts are registered once, on first use.
const FamiglieCard &Famiglie()
{
    static const FamiglieCard famiglie = [] {
        FamiglieCard f;
        f.arial = CaricaFamiglia(QStringLiteral(":/fonts/LiberationSans-Bold.ttf"),
                                 QStringLiteral("Arial"));
        CaricaFamiglia(QStringLiteral(":/fonts/LiberationSans-Regular.ttf"), QString());
        f.piccolo = CaricaFamiglia(QStringLiteral(":/fonts/VelmoraSmall.ttf"),
                                   QStringLiteral("Small Fonts"));
        return f;
    }();
    return famiglie;
}

QFont FontCard(const QString &famiglia, int pixel, bool grassetto)
{
    QFont font(famiglia);
    font.setPixelSize(pixel);
    font.setBold(grassetto);
    font.setItalic(false);
    font.setKerning(false);
    // A card picture of few colours: text without grey edges, as on a 256-colour bitmap.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Paints a text with an opaque white background: the cell it occupies (its advance width by
// the font's height) is filled with white first, then the glyphs are drawn on it.
void DisegnaTesto(QPainter &pittore, QPoint posizione, const QString &testo, QColor colore)
{
    if (testo.isEmpty())
        return;
    const QFontMetrics metrica = pittore.fontMetrics();
    pittore.fillRect(
        QRect(posizione.x(), posizione.y(), metrica.horizontalAdvance(testo), metrica.height()),
        Qt::white);
    pittore.setPen(colore);
    pittore.drawText(posizione.x(), posizione.y() + metrica.ascent(), testo);
}

// Blanking run, then the text in its colour.
void DisegnaCampo(QPainter &pittore, QPoint posizione, int lunghezzaRun, const QString &testo,
                  QColor colore)
{
    DisegnaTesto(pittore, posizione, QString(lunghezzaRun, QLatin1Char('M')), Qt::white);
    DisegnaTesto(pittore, posizione, testo, colore);
}

// Painters that leave no blending between the text and the picture.
void PreparaPittore(QPainter &pittore)
{
    pittore.setRenderHint(QPainter::Antialiasing, false);
    pittore.setRenderHint(QPainter::TextAntialiasing, false);
    pittore.setBackgroundMode(Qt::TransparentMode);
}

QImage FormatoDisegnabile(QImage immagine)
{
    if (immagine.format() != QImage::Format_RGB32)
        immagine = immagine.convertToFormat(QImage::Format_RGB32);
    return immagine;
}

// A painter cannot work on a paletted picture: such a card is turned into the drawing format
// first, so that no text is silently lost.
void RendiDisegnabile(QImage &immagine)
{
    switch (immagine.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Invalid:
        immagine = FormatoDisegnabile(immagine);
        break;
    default:
        break;
    }
}

} // namespace

ClasseRisoluzione ClasseRisoluzioneSchermo()
{
    const QScreen *schermo = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                 ? QGuiApplication::primaryScreen()
                                 : nullptr;
    if (schermo && schermo->logicalDotsPerInchY() > 96.0)
        return ClasseRisoluzione::Grande;
    return ClasseRisoluzione::Normale;
}

MetricheTestoUtente MetricheTestoUtentePer(ClasseRisoluzione classe)
{
    if (classe == ClasseRisoluzione::Grande)
        return {5, 268};
    return {6, 270};
}

QImage TesserinoVuoto()
{
    QImage immagine(QStringLiteral(":/card/tesserino.png"));
    if (immagine.isNull()) {
        // The resource is part of the program; a blank white card keeps the drawing usable.
        immagine = QImage(LarghezzaTesserino, AltezzaTesserino, QImage::Format_RGB32);
        immagine.fill(Qt::white);
    }
    return FormatoDisegnabile(immagine);
}

QFont FontArialGrassetto(int punti, ClasseRisoluzione classe)
{
    return FontCard(Famiglie().arial, PuntiInPixel(punti, classe), true);
}

QFont FontTestoUtente(const MetricheTestoUtente &metriche)
{
    // The small font comes in two sizes, as a raster font does: 8 pixels for the 6 points of a
    // normal screen, 10 pixels for the 5 points of a large one. Its M is one em wide, so the
    // blanking run of the band (34 or 27 M's) reaches past the right end of any user text.
    const int pixel = metriche.punti <= 5 ? 10 : 8;
    return FontCard(Famiglie().piccolo, pixel, false);
}

int LarghezzaTestoUtente(const QString &testo, const MetricheTestoUtente &metriche)
{
    return QFontMetrics(FontTestoUtente(metriche)).horizontalAdvance(testo);
}

void DisegnaDatiTesserino(QImage &tesserino, const DatiTesserino &dati, QColor coloreCodice,
                          QColor coloreDati, ClasseRisoluzione classe)
{
    const int i = Indice(classe);
    RendiDisegnabile(tesserino);
    QPainter pittore(&tesserino);
    PreparaPittore(pittore);

    pittore.setFont(FontArialGrassetto(PuntiCodice[i], classe));
    DisegnaCampo(pittore, PosizioneCodice, 18, dati.codice, coloreCodice);

    pittore.setFont(FontArialGrassetto(PuntiDati[i], classe));
    const QColor bianco(Qt::white);
    DisegnaTesto(pittore, PosizioneCognome, QString(26, QLatin1Char('M')), bianco);
    DisegnaTesto(pittore, PosizioneNome, QString(20, QLatin1Char('M')), bianco);
    DisegnaTesto(pittore, PosizioneSesso, QStringLiteral("MM"), bianco);
    DisegnaTesto(pittore, PosizioneLuogo, QString(26, QLatin1Char('M')), bianco);
    DisegnaTesto(pittore, PosizioneProvincia, QStringLiteral("MMMMM"), bianco);
    DisegnaTesto(pittore, PosizioneDataNascita, QString(12, QLatin1Char('M')), bianco);

    DisegnaTesto(pittore, PosizioneCognome, dati.cognome.trimmed(), coloreDati);
    DisegnaTesto(pittore, PosizioneNome, dati.nome.trimmed(), coloreDati);
    DisegnaTesto(pittore, PosizioneSesso, dati.sesso, coloreDati);
    DisegnaTesto(pittore, PosizioneLuogo, dati.luogo.trimmed(), coloreDati);
    DisegnaTesto(pittore, PosizioneProvincia, dati.provincia, coloreDati);
    DisegnaTesto(pittore, PosizioneDataNascita, dati.dataNascita, coloreDati);
}

void MostraSulTesserino(QImage &tesserino, const DatiTesserino &dati, const QString &cfColor,
                        const QString &altriDatiColor, ClasseRisoluzione classe)
{
    DisegnaDatiTesserino(
        tesserino, dati, QColorDaColore(ColoreImpostazione(Impostazione::CFColor, cfColor)),
        QColorDaColore(ColoreImpostazione(Impostazione::AltriDatiColor, altriDatiColor)), classe);
}

QString TestoUtenteAllineato(const QString &testo, const MetricheTestoUtente &metriche)
{
    const QFontMetrics metrica(FontTestoUtente(metriche));
    const int limite = metriche.larghezzaMassima - 5;
    QString riempimento;
    // The width is tested before a blank is added: the result is the first padding whose
    // total width exceeds W - 5, so its right edge lands just past x = 56 + W - 5.
    for (int giro = 0; giro <= metriche.larghezzaMassima; ++giro) {
        if (metrica.horizontalAdvance(riempimento + testo) > limite)
            break;
        riempimento += QLatin1Char(' ');
    }
    return riempimento + testo;
}

void DisegnaTestoUtente(QImage &tesserino, const QString &testo, QColor colore,
                        const MetricheTestoUtente &metriche, ClasseRisoluzione classe)
{
    const QString allineato = TestoUtenteAllineato(testo, metriche);
    RendiDisegnabile(tesserino);
    QPainter pittore(&tesserino);
    PreparaPittore(pittore);
    pittore.setFont(FontTestoUtente(metriche));
    DisegnaCampo(pittore, PosizioneTestoUtente, RunTestoUtente[Indice(classe)], allineato, colore);
}

void DisegnaPiedeTesserino(QImage &tesserino, const QString &annoEmissione,
                           const QString &testoUtente, QColor coloreTestoUtente,
                           const MetricheTestoUtente &metriche, ClasseRisoluzione classe)
{
    {
        RendiDisegnabile(tesserino);
        QPainter pittore(&tesserino);
        PreparaPittore(pittore);
        pittore.setFont(FontArialGrassetto(PuntiAnno[Indice(classe)], classe));
        DisegnaCampo(pittore, PosizioneAnnoEmissione, 4, annoEmissione,
                     QColor::fromRgb(ColoreAnnoEmissione));
    }
    if (!testoUtente.isEmpty())
        DisegnaTestoUtente(tesserino, testoUtente, coloreTestoUtente, metriche, classe);
}
