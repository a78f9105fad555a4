#include "Tesserino.h"

#include <algorithm>
#include <cmath>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>

#include "Colori.h"
#include "TestoWin.h"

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

// How far above and below the baseline the characters of a font can ink: the union of the
// glyph boxes of every printable Windows-1252 character (the card's texts come from the
// engine in that character set), so that the accents above capitals are counted.
struct Estensione
{
    int sopra = 0; // rows above the baseline (a negative y), the topmost inked row
    int sotto = 0; // the lowest inked row below the baseline
};

Estensione EstensioneFont(const QFont &font)
{
    static QHash<QString, Estensione> note;
    const QString chiave = font.key();
    if (const auto trovata = note.constFind(chiave); trovata != note.cend())
        return *trovata;
    std::string caratteri;
    for (int c = 0x21; c <= 0xFF; ++c)
        if (c != 0x7F && c != 0xA0)
            caratteri.push_back(static_cast<char>(c));
    const QFontMetrics metrica(font);
    Estensione estensione;
    for (const QChar carattere : DaWin(caratteri)) {
        if (carattere == QChar::ReplacementCharacter || !metrica.inFont(carattere))
            continue;
        const QRect box = metrica.boundingRect(carattere);
        if (box.isEmpty())
            continue;
        estensione.sopra = std::min(estensione.sopra, box.top());
        estensione.sotto = std::max(estensione.sotto, box.bottom());
    }
    note.insert(chiave, estensione);
    return estensione;
}

// The room of a run of `emme` M's at `posizione`: the run's cell (its advance width by the
// font's height), stretched up and down to every row a character can ink.
QRect Stanza(const QFont &font, QPoint posizione, int emme)
{
    const QFontMetrics metrica(font);
    const Estensione estensione = EstensioneFont(font);
    const int linea = posizione.y() + metrica.ascent();
    const int sopra = std::min(posizione.y(), linea + estensione.sopra);
    const int sotto = std::max(posizione.y() + metrica.height(), linea + estensione.sotto + 1);
    return QRect(posizione.x(), sopra, metrica.horizontalAdvance(QString(emme, QLatin1Char('M'))),
                 sotto - sopra);
}

using Scritta = StatoTesserino::Scritta;

Scritta NuovaScritta(const QFont &font, QPoint posizione, int emme, const QString &testo,
                     QColor colore)
{
    Scritta scritta;
    scritta.dipinta = true;
    scritta.stanza = Stanza(font, posizione, emme);
    scritta.posizione = posizione;
    scritta.font = font;
    scritta.testo = testo;
    scritta.colore = colore;
    return scritta;
}

// The blanking of a room, then its text in its colour, clipped to the room. A text in white,
// or of blanks only, would only repeat the blanking: it is left out, so that a printed or
// exported card holds no invisible text.
void DisegnaScritta(QPainter &pittore, const Scritta &scritta)
{
    if (!scritta.dipinta)
        return;
    pittore.save();
    pittore.setClipRect(scritta.stanza, Qt::IntersectClip);
    pittore.fillRect(scritta.stanza, Qt::white);
    if (!scritta.testo.trimmed().isEmpty() && scritta.colore != QColor(Qt::white)) {
        pittore.setFont(scritta.font);
        pittore.setPen(scritta.colore);
        pittore.drawText(scritta.posizione.x(),
                         scritta.posizione.y() + QFontMetrics(scritta.font).ascent(),
                         scritta.testo);
    }
    pittore.restore();
}

struct ScrittaDiCampo
{
    CampoTesserino campo;
    Scritta scritta;
};

// The seven texts of the personal data, in the order they are painted.
std::array<ScrittaDiCampo, 7> ScritteDati(const DatiTesserino &dati, QColor coloreCodice,
                                          QColor coloreDati, ClasseRisoluzione classe);

ScrittaDiCampo ScrittaAnno(const QString &annoEmissione, ClasseRisoluzione classe);
ScrittaDiCampo ScrittaTestoUtente(const QString &testo, QColor colore,
                                  const MetricheTestoUtente &metriche, ClasseRisoluzione classe);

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

QImage TesserinoVuotoDoppio()
{
    QImage immagine(QStringLiteral(":/card/tesserino@2x.png"));
    if (immagine.isNull())
        return TesserinoVuoto().scaled(2 * LarghezzaTesserino, 2 * AltezzaTesserino);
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

namespace {

std::array<ScrittaDiCampo, 7> ScritteDati(const DatiTesserino &dati, QColor coloreCodice,
                                          QColor coloreDati, ClasseRisoluzione classe)
{
    const int i = Indice(classe);
    const QFont codice = FontArialGrassetto(PuntiCodice[i], classe);
    const QFont font = FontArialGrassetto(PuntiDati[i], classe);
    return {{
        {CampoTesserino::Codice,
         NuovaScritta(codice, PosizioneCodice, 18, dati.codice, coloreCodice)},
        {CampoTesserino::Cognome,
         NuovaScritta(font, PosizioneCognome, 26, dati.cognome.trimmed(), coloreDati)},
        {CampoTesserino::Nome,
         NuovaScritta(font, PosizioneNome, 20, dati.nome.trimmed(), coloreDati)},
        {CampoTesserino::Sesso, NuovaScritta(font, PosizioneSesso, 2, dati.sesso, coloreDati)},
        {CampoTesserino::Luogo,
         NuovaScritta(font, PosizioneLuogo, 26, dati.luogo.trimmed(), coloreDati)},
        {CampoTesserino::Provincia,
         NuovaScritta(font, PosizioneProvincia, 5, dati.provincia, coloreDati)},
        {CampoTesserino::DataNascita,
         NuovaScritta(font, PosizioneDataNascita, 12, dati.dataNascita, coloreDati)},
    }};
}

ScrittaDiCampo ScrittaAnno(const QString &annoEmissione, ClasseRisoluzione classe)
{
    return {CampoTesserino::AnnoEmissione,
            NuovaScritta(FontArialGrassetto(PuntiAnno[Indice(classe)], classe),
                         PosizioneAnnoEmissione, 4, annoEmissione,
                         QColor::fromRgb(ColoreAnnoEmissione))};
}

ScrittaDiCampo ScrittaTestoUtente(const QString &testo, QColor colore,
                                  const MetricheTestoUtente &metriche, ClasseRisoluzione classe)
{
    return {CampoTesserino::TestoUtente,
            NuovaScritta(FontTestoUtente(metriche), PosizioneTestoUtente,
                         RunTestoUtente[Indice(classe)], TestoUtenteAllineato(testo, metriche),
                         colore)};
}

// Paints texts into a picture.
template <class Scritte> void DisegnaNellImmagine(QImage &tesserino, const Scritte &scritte)
{
    RendiDisegnabile(tesserino);
    QPainter pittore(&tesserino);
    PreparaPittore(pittore);
    for (const ScrittaDiCampo &s : scritte)
        DisegnaScritta(pittore, s.scritta);
}

} // namespace

QRect StanzaCampo(CampoTesserino campo, ClasseRisoluzione classe,
                  const MetricheTestoUtente &metriche)
{
    switch (campo) {
    case CampoTesserino::AnnoEmissione:
        return ScrittaAnno(QString(), classe).scritta.stanza;
    case CampoTesserino::TestoUtente:
        return ScrittaTestoUtente(QString(), Qt::white, metriche, classe).scritta.stanza;
    default:
        for (const ScrittaDiCampo &s : ScritteDati({}, Qt::white, Qt::white, classe))
            if (s.campo == campo)
                return s.scritta.stanza;
    }
    return {};
}

void DisegnaDatiTesserino(QImage &tesserino, const DatiTesserino &dati, QColor coloreCodice,
                          QColor coloreDati, ClasseRisoluzione classe)
{
    DisegnaNellImmagine(tesserino, ScritteDati(dati, coloreCodice, coloreDati, classe));
}

namespace {

QColor ColoreDi(Impostazione impostazione, const QString &testo)
{
    return QColorDaColore(ColoreImpostazione(impostazione, testo));
}

} // namespace

void MostraSulTesserino(QImage &tesserino, const DatiTesserino &dati, const QString &cfColor,
                        const QString &altriDatiColor, ClasseRisoluzione classe)
{
    DisegnaDatiTesserino(tesserino, dati, ColoreDi(Impostazione::CFColor, cfColor),
                         ColoreDi(Impostazione::AltriDatiColor, altriDatiColor), classe);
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
    DisegnaNellImmagine(tesserino, std::array{ScrittaTestoUtente(testo, colore, metriche, classe)});
}

void DisegnaPiedeTesserino(QImage &tesserino, const QString &annoEmissione,
                           const QString &testoUtente, QColor coloreTestoUtente,
                           const MetricheTestoUtente &metriche, ClasseRisoluzione classe)
{
    DisegnaNellImmagine(tesserino, std::array{ScrittaAnno(annoEmissione, classe)});
    if (!testoUtente.isEmpty())
        DisegnaTestoUtente(tesserino, testoUtente, coloreTestoUtente, metriche, classe);
}

// --- StatoTesserino ---

void StatoTesserino::DisegnaDati(const DatiTesserino &dati, QColor coloreCodice, QColor coloreDati,
                                 ClasseRisoluzione classe)
{
    for (const ScrittaDiCampo &s : ScritteDati(dati, coloreCodice, coloreDati, classe))
        m_scritte[static_cast<int>(s.campo)] = s.scritta;
}

void StatoTesserino::MostraDati(const DatiTesserino &dati, const QString &cfColor,
                                const QString &altriDatiColor, ClasseRisoluzione classe)
{
    DisegnaDati(dati, ColoreDi(Impostazione::CFColor, cfColor),
                ColoreDi(Impostazione::AltriDatiColor, altriDatiColor), classe);
}

void StatoTesserino::DisegnaTestoUtente(const QString &testo, QColor colore,
                                        const MetricheTestoUtente &metriche,
                                        ClasseRisoluzione classe)
{
    m_scritte[static_cast<int>(CampoTesserino::TestoUtente)] =
        ScrittaTestoUtente(testo, colore, metriche, classe).scritta;
}

void StatoTesserino::DisegnaPiede(const QString &annoEmissione, const QString &testoUtente,
                                  QColor coloreTestoUtente, const MetricheTestoUtente &metriche,
                                  ClasseRisoluzione classe)
{
    m_scritte[static_cast<int>(CampoTesserino::AnnoEmissione)] =
        ScrittaAnno(annoEmissione, classe).scritta;
    if (!testoUtente.isEmpty())
        DisegnaTestoUtente(testoUtente, coloreTestoUtente, metriche, classe);
}

void StatoTesserino::Disegna(QPainter &pittore) const
{
    static const QImage vuoto = TesserinoVuoto();
    static const QImage doppio = TesserinoVuotoDoppio();
    // Pixels of the device per card pixel: the screen's ratio, the scale of a print.
    const QTransform &mondo = pittore.worldTransform();
    const qreal scala =
        pittore.device()->devicePixelRatioF() *
        std::max(std::hypot(mondo.m11(), mondo.m12()), std::hypot(mondo.m21(), mondo.m22()));
    pittore.save();
    PreparaPittore(pittore);
    // The picture goes into a PDF or to a printer whole, never through a lossy compression.
    pittore.setRenderHint(QPainter::LosslessImageRendering, true);
    pittore.setRenderHint(QPainter::SmoothPixmapTransform, true);
    pittore.drawImage(QRect(0, 0, LarghezzaTesserino, AltezzaTesserino),
                      scala > 1.0 ? doppio : vuoto);
    for (const Scritta &scritta : m_scritte)
        DisegnaScritta(pittore, scritta);
    pittore.restore();
}

QImage StatoTesserino::Immagine(qreal rapporto) const
{
    QImage immagine(
        QSize(qRound(LarghezzaTesserino * rapporto), qRound(AltezzaTesserino * rapporto)),
        QImage::Format_RGB32);
    immagine.setDevicePixelRatio(rapporto);
    immagine.fill(Qt::white);
    QPainter pittore(&immagine);
    Disegna(pittore);
    return immagine;
}
