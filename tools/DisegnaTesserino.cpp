// Draws the picture of the empty code card, assets/card/tesserino.png: a white plastic card with
// a thin rounded border, a green band with the state emblem and the two headings, green field
// labels beside the places where the values are painted, the line of the Minister and a product
// mark along the right edge. Every place where a value is painted stays plain white; the
// program checks this against the blanking runs of the values before it writes the picture.
//
// Usage: DisegnaTesserino <fonts folder> <output.png> [<output@2x.png>]
// (run with QT_QPA_PLATFORM=offscreen on a machine without a display)
//
// The second picture is the same card drawn with twice the pixels each way, for screens at
// 200 % and for printing: the same shapes and lettering at the same places, drawn at that
// resolution rather than enlarged.

#include <cmath>
#include <cstdio>
#include <numbers>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int Larghezza = 338;
constexpr int Altezza = 216;

const QColor Verde(0x16, 0x73, 0x3A);
const QColor VerdeChiaro(0x3E, 0x96, 0x5E);
const QColor VerdeScuro(0x0E, 0x5A, 0x2C);
const QColor Bordo(0x86, 0x8A, 0x88);
const QColor Esterno(0xF0, 0xF0, 0xF0);
const QColor Marchio(0xA8, 0xB4, 0xAC);

QString g_arial;

QFont Font(int pixel, bool grassetto, bool corsivo = false)
{
    QFont font(g_arial);
    font.setPixelSize(pixel);
    font.setBold(grassetto);
    font.setItalic(corsivo);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Rows and columns actually inked by a text drawn at baseline 0 (for placing the labels by
// their ink, as the card's rows are given).
QRect Inchiostro(const QFont &font, const QString &testo)
{
    QImage prova(400, 80, QImage::Format_RGB32);
    prova.fill(Qt::white);
    QPainter p(&prova);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(20, 50, testo);
    p.end();
    int sx = 1000, dx = -1, su = 1000, giu = -1;
    for (int y = 0; y < prova.height(); ++y)
        for (int x = 0; x < prova.width(); ++x)
            if (qGray(prova.pixel(x, y)) < 160) {
                sx = std::min(sx, x);
                dx = std::max(dx, x);
                su = std::min(su, y);
                giu = std::max(giu, y);
            }
    return QRect(QPoint(sx - 20, su - 50), QPoint(dx - 20, giu - 50));
}

// Draws a text whose ink starts at column x and whose top row of ink is riga.
void Etichetta(QPainter &p, const QFont &font, const QString &testo, int x, int riga, QColor colore)
{
    const QRect ink = Inchiostro(font, testo);
    p.setFont(font);
    p.setPen(colore);
    p.drawText(x - ink.left(), riga - ink.top(), testo);
}

// The same, with the ink ending at column destra.
void EtichettaADestra(QPainter &p, const QFont &font, const QString &testo, int destra, int riga,
                      QColor colore)
{
    const QRect ink = Inchiostro(font, testo);
    Etichetta(p, font, testo, destra - ink.width() + 1, riga, colore);
}

void Centrata(QPainter &p, const QFont &font, const QString &testo, int centro, int riga,
              QColor colore)
{
    const QRect ink = Inchiostro(font, testo);
    Etichetta(p, font, testo, centro - ink.width() / 2, riga, colore);
}

QPainterPath Stella(QPointF centro, double esterno, double interno)
{
    QPainterPath stella;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0) ? esterno : interno;
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF punto(centro.x() + r * std::cos(a), centro.y() + r * std::sin(a));
        if (i == 0)
            stella.moveTo(punto);
        else
            stella.lineTo(punto);
    }
    stella.closeSubpath();
    return stella;
}

// A branch of leaves along an arc around the emblem, from the bottom up one side.
void Ramo(QPainter &p, QPointF centro, double raggio, bool sinistro, bool quercia)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int i = 0; i < 9; ++i) {
        const double gradi = 105.0 + i * 17.0; // from below towards the top of the side
        const double a = (sinistro ? gradi : 180.0 - gradi) * std::numbers::pi / 180.0;
        const QPointF punto(centro.x() + raggio * std::cos(a), centro.y() + raggio * std::sin(a));
        p.save();
        p.translate(punto);
        p.rotate((sinistro ? gradi : 180.0 - gradi) + (sinistro ? 60.0 : -60.0));
        if (quercia) {
            p.drawEllipse(QRectF(-4.2, -2.0, 8.4, 4.0));
            p.drawEllipse(QRectF(-2.5, -2.6, 2.2, 2.2));
            p.drawEllipse(QRectF(0.8, 0.6, 2.2, 2.2));
        } else {
            p.drawEllipse(QRectF(-4.5, -1.4, 9.0, 2.8));
        }
        p.restore();
    }
    // The stem.
    QPainterPath stelo;
    const double inizio = (sinistro ? 100.0 : 80.0) * std::numbers::pi / 180.0;
    stelo.moveTo(centro.x() + (raggio - 1) * std::cos(inizio),
                 centro.y() + (raggio - 1) * std::sin(inizio));
    const QRectF arco(centro.x() - raggio + 1, centro.y() - raggio + 1, 2 * raggio - 2,
                      2 * raggio - 2);
    stelo.arcTo(arco, sinistro ? -100.0 : -80.0, sinistro ? -138.0 : 138.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1.1));
    p.drawPath(stelo);
}

// The emblem of the Republic, drawn in white on the green band: a five-pointed star over a
// toothed wheel, between an olive branch and an oak branch tied by a ribbon.
void Emblema(QPainter &p, QPointF c)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    // Toothed wheel.
    QPainterPath ruota;
    const int denti = 16;
    for (int i = 0; i < denti * 4; ++i) {
        const double a = i * 2 * std::numbers::pi / (denti * 4);
        const double r = (i % 4 == 1 || i % 4 == 2) ? 24.0 : 20.5;
        const QPointF punto(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            ruota.moveTo(punto);
        else
            ruota.lineTo(punto);
    }
    ruota.closeSubpath();
    QPainterPath mozzo;
    mozzo.addEllipse(c, 17.0, 17.0);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(ruota.subtracted(mozzo));
    // Five spokes between the points of the star.
    p.setPen(QPen(Qt::white, 2.0));
    for (int i = 0; i < 5; ++i) {
        const double a =
            -std::numbers::pi / 2 + std::numbers::pi / 5 + i * 2 * std::numbers::pi / 5;
        p.drawLine(QPointF(c.x() + 6 * std::cos(a), c.y() + 6 * std::sin(a)),
                   QPointF(c.x() + 17 * std::cos(a), c.y() + 17 * std::sin(a)));
    }
    // The star, white with a thin green edge so that it stands out of the wheel.
    p.setPen(QPen(VerdeScuro, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(Stella(c, 19.0, 7.6));
    // Branches.
    Ramo(p, c, 31.0, true, false);
    Ramo(p, c, 31.0, false, true);
    // Ribbon tying the branches below the wheel.
    QPainterPath nastro;
    nastro.moveTo(c.x() - 16, c.y() + 33);
    nastro.quadTo(c.x(), c.y() + 38, c.x() + 16, c.y() + 33);
    nastro.lineTo(c.x() + 16, c.y() + 37);
    nastro.quadTo(c.x(), c.y() + 42, c.x() - 16, c.y() + 37);
    nastro.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(nastro);
    p.setRenderHint(QPainter::Antialiasing, false);
}

// Fine wavy lines of a lighter green across the band, as printed on security cards.
void Guilloche(QPainter &p, QRect banda)
{
    p.save();
    p.setClipRect(banda);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(VerdeChiaro, 0.6));
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 7; ++k) {
        QPainterPath onda;
        for (int x = banda.left(); x <= banda.right() + 1; ++x) {
            const double y = banda.top() + 8 + k * 12.5 +
                             4.0 * std::sin((x + k * 9) * 2 * std::numbers::pi / 46.0);
            if (x == banda.left())
                onda.moveTo(x, y);
            else
                onda.lineTo(x, y);
        }
        p.drawPath(onda);
    }
    p.restore();
}

// The palette of the saved picture: the few colours of the card and the shades between them
// that the smoothed edges of the emblem and of the lettering produce.
QList<QRgb> Tavolozza()
{
    QList<QRgb> colori;
    auto sfuma = [&colori](QColor a, QColor b, int passi) {
        for (int i = 0; i <= passi; ++i) {
            const double t = double(i) / passi;
            colori.append(qRgb(qRound(a.red() + (b.red() - a.red()) * t),
                               qRound(a.green() + (b.green() - a.green()) * t),
                               qRound(a.blue() + (b.blue() - a.blue()) * t)));
        }
    };
    sfuma(Qt::white, Verde, 64);
    sfuma(Verde, VerdeScuro, 16);
    sfuma(Verde, VerdeChiaro, 16);
    sfuma(VerdeChiaro, Qt::white, 32);
    sfuma(Qt::white, Bordo, 24);
    sfuma(Bordo, Esterno, 12);
    sfuma(Qt::white, Marchio, 12);
    sfuma(VerdeScuro, Qt::white, 24);
    colori.append(qRgb(0, 0, 0));
    QList<QRgb> unici;
    for (QRgb c : colori)
        if (!unici.contains(c))
            unici.append(c);
    return unici.mid(0, 256);
}

// Places where the values are painted: their blanking runs at normal resolution (Arial bold,
// 13 points for the code, 9 for the data, 12 for the year of issue) and the user-text band.
QList<QRect> ZoneValori(const QString &piccolo)
{
    auto run = [](int pixel, QPoint pos, int emme) {
        QFont font(g_arial);
        font.setPixelSize(pixel);
        font.setBold(true);
        const QFontMetrics m(font);
        return QRect(pos, QSize(m.horizontalAdvance(QString(emme, QLatin1Char('M'))), m.height()));
    };
    QFont fontPiccolo(piccolo);
    fontPiccolo.setPixelSize(8);
    const QFontMetrics mp(fontPiccolo);
    return {run(17, {58, 100}, 18),
            run(12, {58, 124}, 26),
            run(12, {58, 141}, 20),
            run(12, {298, 141}, 2),
            run(12, {58, 160}, 26),
            run(12, {58, 177}, 5),
            run(12, {199, 177}, 12),
            run(16, {9, 192}, 4),
            QRect(QPoint(56, 204),
                  QSize(mp.horizontalAdvance(QString(34, QLatin1Char('M'))), mp.height()))};
}

// The card, drawn in its own coordinates on a picture `scala` times as large each way.
QImage Disegna(int scala)
{
    QImage card(Larghezza * scala, Altezza * scala, QImage::Format_RGB32);
    card.setDevicePixelRatio(scala);
    card.fill(Esterno);
    QPainter p(&card);

    // The card: white with a thin rounded border.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Bordo, 1.0));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.5, 0.5, Larghezza - 1.0, Altezza - 1.0), 10, 10);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The green band, rows 9 to 94.
    const QRect banda(QPoint(9, 9), QPoint(Larghezza - 10, 94));
    p.fillRect(banda, Verde);
    Guilloche(p, banda);
    p.fillRect(QRect(QPoint(banda.left(), banda.bottom() - 1), banda.bottomRight()), VerdeScuro);
    Emblema(p, QPointF(50.5, 47.5));
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int centroTitoli = 206;
    Centrata(p, Font(19, true), QStringLiteral("REPUBBLICA ITALIANA"), centroTitoli, 30, Qt::white);
    p.fillRect(QRect(centroTitoli - 70, 53, 140, 1), Qt::white);
    Centrata(p, Font(13, true), QStringLiteral("MINISTERO DELLE FINANZE"), centroTitoli, 61,
             Qt::white);

    // Field labels, green capitals, their ink on the given rows.
    const QFont etichetta = Font(8, true);
    const int margine = 12;
    Etichetta(p, etichetta, QStringLiteral("CODICE"), margine, 102, Verde);
    Etichetta(p, etichetta, QStringLiteral("FISCALE"), margine, 110, Verde);
    Etichetta(p, etichetta, QStringLiteral("COGNOME"), margine, 129, Verde);
    Etichetta(p, etichetta, QStringLiteral("NOME"), margine, 146, Verde);
    EtichettaADestra(p, etichetta, QStringLiteral("SESSO"), 294, 146, Verde);
    Etichetta(p, etichetta, QStringLiteral("LUOGO DI"), margine, 161, Verde);
    Etichetta(p, etichetta, QStringLiteral("NASCITA"), margine, 169, Verde);
    Etichetta(p, etichetta, QStringLiteral("PROVINCIA"), margine, 182, Verde);
    EtichettaADestra(p, etichetta, QStringLiteral("DATA DI NASCITA"), 195, 182, Verde);

    // The Minister's line, left of the centre, rows 195 to 201.
    Etichetta(p, Font(10, false, true), QStringLiteral("Il Ministro delle Finanze"), 78, 195,
              Verde);
    // Below it, from row 202, the band of the user text is plain white at every scale: with
    // more pixels the line's smoothed lower edge would reach into the band's first row.
    p.fillRect(QRect(QPoint(56, 202), QPoint(327, 214)), Qt::white);

    // Product mark, written upwards along the right edge.
    p.save();
    p.translate(333, 196);
    p.rotate(-90);
    Etichetta(p, Font(7, true), QStringLiteral("VELMORA  \u00B7  CF 5.00"), 0, -7, Marchio);
    p.restore();
    p.end();
    card.setDevicePixelRatio(1);
    return card;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "Uso: DisegnaTesserino <cartella dei font> <tesserino.png> "
                             "[<tesserino@2x.png>]\n");
        return 2;
    }
    const QString cartella = QString::fromLocal8Bit(argv[1]);
    const int idArial = QFontDatabase::addApplicationFont(cartella + "/LiberationSans-Bold.ttf");
    QFontDatabase::addApplicationFont(cartella + "/LiberationSans-Regular.ttf");
    const int idPiccolo = QFontDatabase::addApplicationFont(cartella + "/VelmoraSmall.ttf");
    if (idArial < 0 || idPiccolo < 0) {
        std::fprintf(stderr, "Font non trovati in %s\n", argv[1]);
        return 1;
    }
    g_arial = QFontDatabase::applicationFontFamilies(idArial).first();
    const QString piccolo = QFontDatabase::applicationFontFamilies(idPiccolo).first();

    const QImage card = Disegna(1);
    // Every place where a value is painted must be plain white.
    int errori = 0;
    for (const QRect &zona : ZoneValori(piccolo)) {
        for (int y = zona.top(); y <= zona.bottom(); ++y)
            for (int x = zona.left(); x <= std::min(zona.right(), Larghezza - 1); ++x)
                if (card.pixel(x, y) != qRgb(255, 255, 255)) {
                    if (errori++ < 10)
                        std::fprintf(stderr, "non bianco in (%d, %d) nella zona %d,%d %dx%d\n", x,
                                     y, zona.x(), zona.y(), zona.width(), zona.height());
                }
    }
    if (errori > 0) {
        std::fprintf(stderr, "%d pixel non bianchi dove vanno i valori\n", errori);
        return 1;
    }

    for (int scala = 1; scala < argc - 1; ++scala) {
        const QImage finale = (scala == 1 ? card : Disegna(scala))
                                  .convertToFormat(QImage::Format_Indexed8, Tavolozza(),
                                                   Qt::ThresholdDither | Qt::AvoidDither);
        if (!finale.save(QString::fromLocal8Bit(argv[scala + 1]), "PNG")) {
            std::fprintf(stderr, "Impossibile scrivere %s\n", argv[scala + 1]);
            return 1;
        }
    }
    return 0;
}
