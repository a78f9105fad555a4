// Draws the pictures of the main window and of the splash: button glyphs, the validity,
// notice and details glyphs, the stamp laid over an invalid card, the hand cursor, the
// program icon, the splash picture and the banner GIFs.
//
//     DisegnaRisorse <folder> [<icons>]   (the project's assets/main folder, and the
//                                          packaging/icons folder for the desktop's icons)
//
// Every picture is drawn here with QPainter, so the assets can be drawn again at any time.
// The banners are written as GIF files by the small encoder below.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// These colours are shared by the glyphs, the icon, the splash and the banners. IconaSvg writes
// Verde and Blu as hex text, so a change here reaches both forms of the icon.
const QColor Verde(0, 110, 70);
const QColor VerdeChiaro(80, 170, 120);
const QColor Blu(20, 60, 160);
const QColor Rosso(200, 30, 30);
const QColor Oro(230, 170, 20);

// The transparent fill matters because a new QImage starts with uninitialized pixels, and every
// glyph leaves most of its pixels untouched.
QImage Vuota(int larghezza, int altezza)
{
    QImage immagine(larghezza, altezza, QImage::Format_ARGB32_Premultiplied);
    immagine.fill(Qt::transparent);
    return immagine;
}

bool Salva(const QImage &immagine, const QString &percorso)
{
    // The format is forced to PNG whatever the extension. A failure is reported on stderr and
    // returned as false, so main can count it without stopping the other pictures.
    if (!immagine.save(percorso, "PNG")) {
        std::fprintf(stderr, "Impossibile scrivere %s\n", qPrintable(percorso));
        return false;
    }
    return true;
}

// --- GIF writer: 256-colour palette, LZW codes of 9 bits restarted often enough that the
// code width never grows (every reader accepts it; the pictures are small). ---

class ScrittoreBit
{
public:
    // Codes are packed least significant bit first, as GIF's LZW stream needs: each code goes
    // above the bits still pending, and every whole byte is moved out. With 9-bit codes at most 7
    // bits stay pending, so the accumulator never holds more than 16. Example: the first code,
    // 256, emits byte 0x00 and leaves one set bit pending.
    void Scrivi(int codice, int bit)
    {
        m_accumulo |= static_cast<unsigned>(codice) << m_bit;
        m_bit += bit;
        while (m_bit >= 8) {
            m_byte.push_back(static_cast<char>(m_accumulo & 0xFF));
            m_accumulo >>= 8;
            m_bit -= 8;
        }
    }
    // The last partial byte is flushed, padded with zero bits, before all collected bytes are
    // returned. The bit state is reset, but the collected bytes are kept.
    std::string Fine()
    {
        if (m_bit > 0)
            m_byte.push_back(static_cast<char>(m_accumulo & 0xFF));
        m_accumulo = 0;
        m_bit = 0;
        return m_byte;
    }

private:
    // Finished bytes in write order; the string serves only as a byte buffer.
    std::string m_byte;
    // Bits that do not yet make a whole byte, lowest first.
    unsigned m_accumulo = 0;
    // The number of valid bits in m_accumulo, which is 0 to 7 between calls.
    int m_bit = 0;
};

// The value is appended as 16 bits, low byte first, as GIF stores sizes and positions. Only the
// low 16 bits are kept.
void Parola(std::string &out, int valore)
{
    out.push_back(static_cast<char>(valore & 0xFF));
    out.push_back(static_cast<char>((valore >> 8) & 0xFF));
}

bool SalvaGif(const QImage &sorgente, const QString &percorso)
{
    // Going through RGB32 drops any alpha. Qt then picks at most 256 colours with threshold
    // dithering, giving the one byte per pixel that the code stage below reads.
    const QImage indicizzata = sorgente.convertToFormat(QImage::Format_RGB32)
                                   .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    // The colour table can hold fewer than 256 entries. Padding it with black matches the header,
    // which always declares 256; the padded entries are never referenced.
    QList<QRgb> tavolozza = indicizzata.colorTable();
    tavolozza.resize(256, qRgb(0, 0, 0));

    std::string gif = "GIF89a";
    Parola(gif, indicizzata.width());
    Parola(gif, indicizzata.height());
    gif.push_back(static_cast<char>(0xF7)); // global table of 2^8 colours, 8 bits each
    gif.push_back(0);                       // background colour
    gif.push_back(0);                       // square pixels
    for (QRgb c : tavolozza) {
        gif.push_back(static_cast<char>(qRed(c)));
        gif.push_back(static_cast<char>(qGreen(c)));
        gif.push_back(static_cast<char>(qBlue(c)));
    }
    // Image descriptor: the single frame sits at (0, 0) and covers the whole logical screen.
    gif.push_back(0x2C);
    Parola(gif, 0);
    Parola(gif, 0);
    Parola(gif, indicizzata.width());
    Parola(gif, indicizzata.height());
    gif.push_back(0); // no local table, not interlaced
    gif.push_back(8); // minimum code size

    // With minimum code size 8, codes 0-255 are palette indices, 256 resets the reader's table and
    // 257 ends the data. All codes here are written 9 bits wide.
    constexpr int Clear = 256;
    constexpr int Fine = 257;
    ScrittoreBit bit;
    // Codes written since the last Clear. After a Clear, each code but the first makes the reader
    // add a table entry, starting at 258. So 254 codes add entries up to 510, and the next free
    // code stays below 512, where readers would widen codes to 10 bits.
    int dallaPulizia = 0;
    bit.Scrivi(Clear, 9);
    for (int y = 0; y < indicizzata.height(); ++y) {
        const uchar *riga = indicizzata.constScanLine(y);
        for (int x = 0; x < indicizzata.width(); ++x) {
            if (dallaPulizia == 254) {
                bit.Scrivi(Clear, 9);
                dallaPulizia = 0;
            }
            // Each pixel is sent as its own palette index, never as a table code, so the data is
            // stored without compression.
            bit.Scrivi(riga[x], 9);
            ++dallaPulizia;
        }
    }
    bit.Scrivi(Fine, 9);
    // Worked size for a 120 x 90 banner: 10800 pixel codes, 42 extra Clears, plus the first Clear
    // and End, give 10844 nine-bit codes. That is 97596 bits, which rounds up to 12200 bytes.
    const std::string dati = bit.Fine();
    // The data goes out in sub-blocks of at most 255 bytes, each led by its length. The 12200
    // bytes above become 47 full blocks and one of 215.
    for (std::size_t i = 0; i < dati.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, dati.size() - i);
        gif.push_back(static_cast<char>(n));
        gif.append(dati, i, n);
    }
    // A zero-length sub-block closes the image data, and 0x3B ends the file.
    gif.push_back(0);
    gif.push_back(0x3B);

    // The whole file is built in memory and written at once. A failed open or a short write is
    // reported and returns false.
    QFile file(percorso);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(gif.data(), static_cast<qint64>(gif.size())) !=
            static_cast<qint64>(gif.size())) {
        std::fprintf(stderr, "Impossibile scrivere %s\n", qPrintable(percorso));
        return false;
    }
    return true;
}

// --- Glyphs, 16 x 16 unless stated ---

using Disegno = void (*)(QPainter &);

// A text in Liberation Sans of `pixel` pixels, aligned in `dove`.
void Scritta(QPainter &p, const QRectF &dove, const QString &testo, int pixel, bool grassetto,
             const QColor &colore, Qt::Alignment allineamento = Qt::AlignCenter)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixel);
    f.setBold(grassetto);
    // The font and pen are left set on the painter, so whatever the caller draws next inherits
    // them.
    p.setFont(f);
    p.setPen(colore);
    p.drawText(dove, allineamento, testo);
}

void Pennino(QPainter &p, const QColor &colore, qreal larghezza = 1.5)
{
    // Round caps and joins keep the short strokes of the small glyphs from ending in square
    // corners.
    p.setPen(QPen(colore, larghezza, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void Scheda(QPainter &p)
{
    // A small code card: the glyph of the compute and check commands.
    Pennino(p, Verde, 1);
    p.setBrush(Qt::white);
    // Coordinates ending in .5 centre a one-pixel stroke on pixel centres, so the antialiased
    // border stays on whole pixels. The green strip forms the card's header.
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
    // The pen and brush are left as set here; callers set their own before drawing over the card.
    p.fillRect(QRectF(2, 4, 12, 2.5), Verde);
}

void Calcola(QPainter &p)
{
    // A dash and a cross in blue are drawn over the card.
    Scheda(p);
    Pennino(p, Blu, 1.2);
    p.drawLine(QPointF(4, 9), QPointF(8, 9));
    p.drawLine(QPointF(9.5, 8), QPointF(13, 11));
    p.drawLine(QPointF(13, 8), QPointF(9.5, 11));
}

void Controlla(QPainter &p)
{
    Scheda(p);
    Pennino(p, VerdeChiaro, 2);
    // A light green tick across the card's lower half.
    p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(7.5, 11.5), QPointF(12, 7)}));
}

void Dettagli(QPainter &p)
{
    Pennino(p, Blu, 1);
    p.setBrush(QColor(220, 230, 255));
    // A pale blue disc holding a dot and a bar, which together make an upright mark.
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(Blu);
    p.drawEllipse(QRectF(7, 3.5, 2, 2));
    p.drawRect(QRectF(7, 6.5, 2, 6));
}

void Vedi(QPainter &p)
{
    Pennino(p, QColor(120, 80, 20), 1);
    p.setBrush(QColor(240, 200, 110));
    p.drawRect(QRectF(1.5, 4.5, 13, 10));
    // The tab is drawn on top of the body's upper edge, then a line crosses the body.
    p.drawRect(QRectF(1.5, 2.5, 6, 2));
    Pennino(p, QColor(120, 80, 20), 1);
    p.drawLine(QPointF(6, 8.5), QPointF(10, 8.5));
}

void SalvaGlifo(QPainter &p)
{
    Pennino(p, Blu, 1);
    p.setBrush(QColor(90, 120, 200));
    // A square body with a white upper window and a white lower label.
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
}

void Copia(QPainter &p)
{
    Pennino(p, Qt::darkGray, 1);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 8, 10));
    // The second sheet is drawn after the first, so it covers the overlap; the two lines are drawn
    // on it.
    p.drawRect(QRectF(6.5, 4.5, 8, 10));
    Pennino(p, Blu, 1);
    p.drawLine(QPointF(8.5, 8), QPointF(12.5, 8));
    p.drawLine(QPointF(8.5, 10.5), QPointF(12.5, 10.5));
}

void Incolla(QPainter &p)
{
    Pennino(p, QColor(120, 80, 20), 1);
    p.setBrush(QColor(200, 150, 80));
    p.drawRect(QRectF(2.5, 2.5, 10, 12));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 6.5, 8, 8));
    p.setBrush(Qt::gray);
    // The clip is drawn last, so it overlaps the board's top edge.
    p.drawRect(QRectF(5.5, 1.5, 4, 2));
}

void CopiaImmagine(QPainter &p)
{
    Scheda(p);
    // The pen left by Scheda is removed, so the sun and the hill have no outline.
    p.setPen(Qt::NoPen);
    p.setBrush(Oro);
    p.drawEllipse(QRectF(9, 7.5, 4, 4));
    p.setBrush(VerdeChiaro);
    p.drawPolygon(QPolygonF({QPointF(3, 12), QPointF(6, 8), QPointF(9, 12)}));
}

void Stampa(QPainter &p)
{
    Pennino(p, Qt::darkGray, 1);
    p.setBrush(Qt::white);
    // Paper on top, then the body, then the output sheet, then a green light at the right.
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(190, 190, 190));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(VerdeChiaro);
    p.drawRect(QRectF(12, 8, 1.5, 1.5));
}

void Stampante(QPainter &p)
{
    // This reuses the printer and adds a blue ring at its lower right.
    Stampa(p);
    Pennino(p, Blu, 1.5);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(9.5, 9.5, 5, 5));
}

void PartitaIVA(QPainter &p)
{
    Pennino(p, Verde, 1);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    // The text gets the frame's own rectangle, so it is centred inside the frame.
    Scritta(p, QRectF(1.5, 2.5, 13, 11), QStringLiteral("IVA"), 8, true, Verde);
}

void Preferenze(QPainter &p)
{
    Pennino(p, Qt::darkGray, 1);
    p.setBrush(QColor(170, 170, 180));
    QPainterPath ingranaggio;
    // Eight teeth. For i = 0 the tooth is centred 5.5 to the right of (8, 8), i.e. the 3 x 3
    // square from (12, 6.5). Each next tooth turns 45 degrees.
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        ingranaggio.addRect(QRectF(8 + 5.5 * std::cos(a) - 1.5, 8 + 5.5 * std::sin(a) - 1.5, 3, 3));
    }
    ingranaggio.addEllipse(QRectF(3, 3, 10, 10));
    // simplified() merges the teeth and the disc into one outline, so the overlaps draw no inner
    // edges. The hole is painted white on top, not cut out.
    p.drawPath(ingranaggio.simplified());
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 6, 4, 4));
}

void Musica(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Blu);
    p.drawEllipse(QRectF(2, 10, 5, 4));
    p.drawEllipse(QRectF(9, 9, 5, 4));
    p.drawRect(QRectF(6, 3, 1.5, 9));
    p.drawRect(QRectF(12.5, 2, 1.5, 9));
    // The beam joins the tops of the two stems, which the bars above start from.
    p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(14, 1.5), QPointF(14, 4), QPointF(6, 5.5)}));
}

void Web(QPainter &p)
{
    Pennino(p, Blu, 1);
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    // The narrow ellipse and the three lines give the globe's meridian and parallels.
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
    p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
}

void Posta(QPainter &p)
{
    Pennino(p, QColor(120, 80, 20), 1);
    p.setBrush(QColor(250, 240, 200));
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    // The V from the top corners to the middle draws the envelope's flap.
    p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
}

void Help(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Blu);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    // A white bold "?" is centred on the disc's own rectangle.
    Scritta(p, QRectF(1, 1, 14, 14), QStringLiteral("?"), 12, true, Qt::white);
}

void Tip(QPainter &p)
{
    // A brush over a colour drop: change the colours of the data on the card.
    p.setPen(Qt::NoPen);
    // Three overlapping drops; gold is drawn last, so it lies on top. The brown line is the brush
    // handle.
    p.setBrush(Rosso);
    p.drawEllipse(QRectF(1, 8, 6, 6));
    p.setBrush(Blu);
    p.drawEllipse(QRectF(5, 9, 6, 6));
    p.setBrush(Oro);
    p.drawEllipse(QRectF(3, 4, 6, 6));
    Pennino(p, QColor(120, 80, 20), 2);
    p.drawLine(QPointF(9, 8), QPointF(14.5, 1.5));
}

void Indietro(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Verde);
    // Indietro and Avanti are mirror images about x = 8: the apex at 4 matches 12, and the base at
    // 11 matches 5.
    p.drawPolygon(QPolygonF({QPointF(4, 8), QPointF(11, 3), QPointF(11, 13)}));
}

void Avanti(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Verde);
    p.drawPolygon(QPolygonF({QPointF(12, 8), QPointF(5, 3), QPointF(5, 13)}));
}

// 24 x 24 glyphs of the right-hand column.

void Avviso(QPainter &p)
{
    Pennino(p, QColor(120, 80, 0), 1.2);
    p.setBrush(QColor(255, 210, 40));
    // A warning triangle on the 24-pixel grid, with an exclamation mark made of a bar and a dot.
    p.drawPolygon(QPolygonF({QPointF(12, 2), QPointF(22.5, 21), QPointF(1.5, 21)}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(QRectF(11, 8, 2, 7));
    p.drawEllipse(QRectF(11, 16.5, 2, 2));
}

void Valido(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(VerdeChiaro);
    // A disc 22 wide with a one-pixel margin, carrying a white tick three pixels thick; NonValido
    // uses the same disc in red with a cross.
    p.drawEllipse(QRectF(1, 1, 22, 22));
    Pennino(p, Qt::white, 3);
    p.drawPolyline(QPolygonF({QPointF(6.5, 12.5), QPointF(10.5, 16.5), QPointF(17.5, 7.5)}));
}

void NonValido(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Rosso);
    p.drawEllipse(QRectF(1, 1, 22, 22));
    Pennino(p, Qt::white, 3);
    p.drawLine(QPointF(7.5, 7.5), QPointF(16.5, 16.5));
    p.drawLine(QPointF(16.5, 7.5), QPointF(7.5, 16.5));
}

bool Glifo(const QString &cartella, const char *nome, int lato, Disegno disegno)
{
    // Each glyph gets a square transparent canvas of its listed side.
    QImage immagine = Vuota(lato, lato);
    QPainter p(&immagine);
    p.setRenderHint(QPainter::Antialiasing);
    disegno(p);
    // The painter is ended so that all drawing is finished on the image before it is saved.
    p.end();
    // The file name is the entry's name plus .png, inside the assets folder.
    return Salva(immagine, QDir(cartella).filePath(QLatin1String(nome) + QStringLiteral(".png")));
}

// --- Larger pictures ---

QImage Timbro()
{
    // The stamp laid over the card of an invalid code: a red double frame, tilted.
    QImage immagine = Vuota(180, 70);
    QPainter p(&immagine);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre of the 180 x 70 picture, so the -8 degree turn pivots there.
    // The shapes below use centred coordinates.
    p.translate(90, 35);
    p.rotate(-8);
    // An alpha of 215 out of 255 lets the card underneath show a little through the ink.
    const QColor inchiostro(210, 20, 20, 215);
    p.setPen(QPen(inchiostro, 3));
    p.setBrush(Qt::NoBrush);
    // The outer frame is 164 x 52 with a 3-pixel pen; the inner frame is inset 5 on each side with
    // a thin pen, making the double border.
    p.drawRoundedRect(QRectF(-82, -26, 164, 52), 6, 6);
    p.setPen(QPen(inchiostro, 1.2));
    p.drawRoundedRect(QRectF(-77, -21, 154, 42), 4, 4);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(26);
    f.setBold(true);
    // Two extra pixels between letters spread the word out.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(f);
    p.setPen(inchiostro);
    p.drawText(QRectF(-80, -24, 160, 48), Qt::AlignCenter, QStringLiteral("NON VALIDO"));
    return immagine;
}

QImage Mano()
{
    // The hand cursor of the links: the index finger points up, its tip at (6, 0).
    QImage immagine = Vuota(32, 32);
    QPainter p(&immagine);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath mano;
    // The fingers overlap the palm. simplified() below merges every shape into one outline, so the
    // black pen draws only the hand's edge.
    mano.addRoundedRect(QRectF(4.5, 0.5, 4, 14), 2, 2);       // index finger
    mano.addRoundedRect(QRectF(8.5, 6.5, 4, 9), 2, 2);        // middle finger
    mano.addRoundedRect(QRectF(12.5, 7.5, 4, 8), 2, 2);       // ring finger
    mano.addRoundedRect(QRectF(16.5, 8.5, 3.5, 8), 1.8, 1.8); // little finger
    mano.addRoundedRect(QRectF(4.5, 11.5, 15.5, 10), 3, 3);   // palm
    QPainterPath pollice;
    // The thumb is a closed shape with a rounded tip, left of the palm.
    pollice.moveTo(5, 17);
    pollice.lineTo(1, 12.5);
    pollice.quadTo(0, 10.5, 2, 10.5);
    pollice.lineTo(6, 13);
    pollice.closeSubpath();
    mano.addPath(pollice);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(mano.simplified());
    return immagine;
}

// The program icon, drawn on a grid of 64 and scaled to `lato` pixels.
QImage Icona(int lato = 64)
{
    QImage immagine = Vuota(lato, lato);
    QPainter p(&immagine);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Drawn on the 64 grid and scaled: for lato 16 the factor is 0.25, so the card rect (3, 10,
    // 58, 44) lands at (0.75, 2.5, 14.5, 11).
    p.scale(lato / 64.0, lato / 64.0);
    p.setPen(QPen(Verde, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, 10, 58, 44), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(Verde);
    // A rounded rect rounds all four corners, so the plain rect over rows 18 to 25 squares the
    // header's lower corners while its top stays round.
    p.drawRoundedRect(QRectF(4, 11, 56, 14), 5, 5);
    p.drawRect(QRectF(4, 18, 56, 7));
    // The 20-pixel font is scaled along with the shapes.
    Scritta(p, QRectF(3, 25, 58, 28), QStringLiteral("CF"), 20, true, Blu);
    return immagine;
}

// The same icon as a scalable SVG picture for the desktop's icon theme, on the same grid of 64:
// the lettering as outlines, so that it looks the same whatever fonts the desktop has.
QString IconaSvg()
{
    // Colours are written as "#rrggbb".
    auto colore = [](const QColor &c) { return c.name(QColor::HexRgb); };
    // Coordinates are written with two decimals.
    auto numero = [](qreal n) { return QString::number(n, 'f', 2); };
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(20);
    font.setBold(true);
    const QFontMetricsF metrica(font);
    const QString testo = QStringLiteral("CF");
    const QRectF dove(3, 25, 58, 28);
    // The baseline is placed as centring would place it. x leaves half the spare width on each
    // side; y centres the line height, then moves down by the ascent to reach the baseline.
    const QPointF linea(dove.left() + (dove.width() - metrica.horizontalAdvance(testo)) / 2,
                        dove.top() + (dove.height() - metrica.height()) / 2 + metrica.ascent());
    QPainterPath lettere;
    // addText turns the letters into outlines, so the SVG needs no font.
    lettere.addText(linea, font, testo);
    QString d;
    // Each path element becomes an SVG command with absolute coordinates.
    for (int i = 0; i < lettere.elementCount(); ++i) {
        const QPainterPath::Element e = lettere.elementAt(i);
        if (e.isMoveTo()) {
            d += QStringLiteral("M%1 %2").arg(numero(e.x), numero(e.y));
        } else if (e.isLineTo()) {
            d += QStringLiteral("L%1 %2").arg(numero(e.x), numero(e.y));
        } else if (e.isCurveTo()) {
            // A cubic curve is one CurveTo element holding the first control point, followed by
            // two data elements: the second control point and the end point. They are read here
            // and skipped by i += 2.
            const QPainterPath::Element c2 = lettere.elementAt(i + 1);
            const QPainterPath::Element fine = lettere.elementAt(i + 2);
            d += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                     .arg(numero(e.x), numero(e.y), numero(c2.x), numero(c2.y), numero(fine.x),
                          numero(fine.y));
            i += 2;
        }
    }
    // The three rects repeat Icona's shapes. Every %1 becomes the same green, %2 the blue and %3
    // the letter outlines.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
               "viewBox=\"0 0 64 64\">\n"
               "  <rect x=\"3\" y=\"10\" width=\"58\" height=\"44\" rx=\"6\" fill=\"#ffffff\" "
               "stroke=\"%1\" stroke-width=\"2\"/>\n"
               "  <rect x=\"4\" y=\"11\" width=\"56\" height=\"14\" rx=\"5\" fill=\"%1\"/>\n"
               "  <rect x=\"4\" y=\"18\" width=\"56\" height=\"7\" fill=\"%1\"/>\n"
               "  <path fill=\"%2\" d=\"%3\"/>\n"
               "</svg>\n")
        .arg(colore(Verde), colore(Blu), d);
}

QImage Splash()
{
    // 321 x 240: the name and version, a subtitle and a miniature of the card. The current
    // year is written by the splash window over the miniature's year spot at (209, 65).
    QImage immagine(321, 240, QImage::Format_RGB32);
    QPainter p(&immagine);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fondo(0, 0, 0, 240);
    fondo.setColorAt(0, QColor(235, 245, 238));
    fondo.setColorAt(1, QColor(190, 220, 200));
    p.fillRect(immagine.rect(), fondo);
    p.setPen(QPen(Verde, 2));
    p.setBrush(Qt::NoBrush);
    // The 2-pixel pen centred at 1 covers the two outer pixel rows and columns.
    p.drawRect(QRectF(1, 1, 319, 238));

    Scritta(p, QRectF(14, 10, 180, 40), QStringLiteral("Velmora"), 34, true, Verde,
            Qt::AlignLeft | Qt::AlignVCenter);
    Scritta(p, QRectF(16, 48, 180, 18), QStringLiteral("versione 5.00"), 13, false, Blu,
            Qt::AlignLeft | Qt::AlignVCenter);
    Scritta(p, QRectF(16, 200, 290, 16), QStringLiteral("Calcolo e controllo del Codice Fiscale"),
            13, true, Verde, Qt::AlignLeft | Qt::AlignVCenter);
    Scritta(p, QRectF(16, 216, 290, 14), QStringLiteral("e della Partita I.V.A."), 11, false, Verde,
            Qt::AlignLeft | Qt::AlignVCenter);

    // The miniature of the card, top right, drawn so that its year-of-issue spot lies at
    // (209, 65), where the splash window writes the current year, and the "...Loading" label
    // at (266, 74) stays clear below it.
    p.save();
    // Coordinates below are relative to (200, 2), so the miniature spans x 200.5 to 314.5 and y
    // 2.5 to 72.5 of the splash.
    p.translate(200, 2);
    const QRectF carta(0.5, 0.5, 114, 70);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(carta, 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(Verde);
    p.drawRect(QRectF(3, 3, 109, 26));
    Scritta(p, QRectF(22, 4, 88, 12), QStringLiteral("REPUBBLICA ITALIANA"), 7, true, Qt::white);
    Scritta(p, QRectF(22, 15, 88, 12), QStringLiteral("MINISTERO DELLE FINANZE"), 5, true,
            Qt::white);
    p.setBrush(Qt::white);
    // A white disc in the header stands for the emblem.
    p.drawEllipse(QRectF(6, 7, 13, 13));
    // Four rows 7 apart from y 33, each a green label and a dark value bar. Odd rows are 20 wider,
    // giving bars of 48, 68, 48 and 68.
    for (int riga = 0; riga < 4; ++riga) {
        p.setBrush(VerdeChiaro);
        p.drawRect(QRectF(6, 33 + riga * 7, 12, 2.5));
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(QRectF(22, 32.5 + riga * 7, 48 + (riga % 2) * 20, 3.5));
    }
    // restore() undoes the translation for anything drawn later.
    p.restore();
    return immagine;
}

QImage Banner(const QString &titolo, const QString &riga1, const QString &riga2,
              const QColor &fondo, const QColor &testo)
{
    // RGB32 because the GIF stage drops alpha anyway; the fill gives the background.
    QImage immagine(120, 90, QImage::Format_RGB32);
    immagine.fill(fondo);
    QPainter p(&immagine);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(testo, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel rect puts a one-pixel frame exactly on the outer edge.
    p.drawRect(QRectF(0.5, 0.5, 119, 89));
    Scritta(p, QRectF(2, 6, 116, 28), titolo, 20, true, testo);
    Scritta(p, QRectF(2, 40, 116, 18), riga1, 11, false, testo);
    // The third line is bold, unlike the second.
    Scritta(p, QRectF(2, 60, 116, 18), riga2, 11, true, testo);
    return immagine;
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts need the GUI application; no screen is needed to draw into pictures.
    std::vector<char *> argomenti(argv, argv + argc);
    // The platform option is appended as writable char arrays, since QGuiApplication may edit
    // argv. The arrays and numero are declared before app so they outlive it, as Qt needs argc and
    // argv valid for the application's life.
    char piattaforma[] = "-platform";
    char offscreen[] = "offscreen";
    argomenti.push_back(piattaforma);
    argomenti.push_back(offscreen);
    int numero = static_cast<int>(argomenti.size());
    QGuiApplication app(numero, argomenti.data());

    // The check uses the original argc, so the two added arguments do not count. Wrong usage exits
    // with 2.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "uso: DisegnaRisorse <cartella assets/main> [<cartella icone>]\n");
        return 2;
    }
    const QString cartella = QString::fromLocal8Bit(argv[1]);
    // mkpath creates the banners folder and any missing parent, and succeeds if they already
    // exist.
    const QString cartellaBanner = QDir(cartella).filePath(QStringLiteral("banners"));
    if (!QDir().mkpath(cartellaBanner)) {
        std::fprintf(stderr, "Impossibile creare %s\n", qPrintable(cartellaBanner));
        return 1;
    }

    // One glyph: its file name without extension, its side in pixels and its drawing function.
    struct VoceGlifo
    {
        const char *nome;
        int lato;
        Disegno disegno;
    };
    const VoceGlifo glifi[] = {
        {"calcola", 16, Calcola},
        {"controlla", 16, Controlla},
        {"dettagli", 16, Dettagli},
        {"vedi", 16, Vedi},
        {"salva", 16, SalvaGlifo},
        {"copia", 16, Copia},
        {"incolla", 16, Incolla},
        {"copiaimmagine", 16, CopiaImmagine},
        {"stampa", 16, Stampa},
        {"stampante", 16, Stampante},
        {"partitaiva", 16, PartitaIVA},
        {"preferenze", 16, Preferenze},
        {"musica", 16, Musica},
        {"web", 16, Web},
        {"posta", 16, Posta},
        {"help", 16, Help},
        {"tip", 16, Tip},
        {"indietro", 16, Indietro},
        {"avanti", 16, Avanti},
        {"avviso", 24, Avviso},
        {"valido", 24, Valido},
        {"nonvalido", 24, NonValido},
    };
    // &= on a bool evaluates every right side, so each picture is attempted even after one fails.
    // Any failure ends with exit code 1.
    bool riuscito = true;
    for (const VoceGlifo &g : glifi)
        riuscito &= Glifo(cartella, g.nome, g.lato, g.disegno);

    const QDir dir(cartella);
    riuscito &= Salva(Timbro(), dir.filePath(QStringLiteral("timbro.png")));
    riuscito &= Salva(Mano(), dir.filePath(QStringLiteral("handlink.png")));
    riuscito &= Salva(Icona(), dir.filePath(QStringLiteral("velmora.png")));
    riuscito &= Salva(Splash(), dir.filePath(QStringLiteral("splash.png")));

    const QDir banner(cartellaBanner);
    // Each banner takes its background then its text colour. The first and third are light on
    // dark; the second reverses this.
    riuscito &= SalvaGif(Banner(QStringLiteral("Velmora"), QStringLiteral("...thanks for using"),
                                QStringLiteral("Velmora 5.00"), QColor(0, 110, 70), Qt::white),
                         banner.filePath(QStringLiteral("tfuvelmora120x90.gif")));
    riuscito &= SalvaGif(Banner(QStringLiteral("Velmora"), QStringLiteral("ideato e realizzato"),
                                QStringLiteral("www.velmora.it"), Qt::white, QColor(0, 110, 70)),
                         banner.filePath(QStringLiteral("velmoraideato120x90.gif")));
    riuscito &= SalvaGif(Banner(QStringLiteral("Archivio"), QStringLiteral("i vostri codici"),
                                QStringLiteral("sempre con voi"), QColor(20, 60, 160), Qt::white),
                         banner.filePath(QStringLiteral("velmoraarchivio120x90.gif")));

    // The program icon for the desktop's icon theme, at the sizes menus and launchers ask for.
    if (argc == 3) {
        const QDir icone(QString::fromLocal8Bit(argv[2]));
        // Each size gets its own folder, e.g. 48 goes to hicolor/48x48/apps. Icona redraws the
        // picture at that side rather than enlarging a bitmap.
        for (int lato : {16, 24, 32, 48, 64, 128, 256}) {
            const QString cartellaIcona =
                icone.filePath(QStringLiteral("hicolor/%1x%1/apps").arg(lato));
            riuscito &= QDir().mkpath(cartellaIcona);
            riuscito &=
                Salva(Icona(lato),
                      QDir(cartellaIcona).filePath(QStringLiteral("it.velmora.Velmora.png")));
        }
        const QString cartellaScalabile = icone.filePath(QStringLiteral("hicolor/scalable/apps"));
        riuscito &= QDir().mkpath(cartellaScalabile);
        QFile svg(QDir(cartellaScalabile).filePath(QStringLiteral("it.velmora.Velmora.svg")));
        // && stops at the first failure, so nothing is written if open fails. Any write result of
        // 0 or more counts, and the flush must succeed too.
        riuscito &= svg.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    svg.write(IconaSvg().toUtf8()) >= 0 && svg.flush();
        svg.close();
    }
    // Exit code 0 only if every picture and folder above succeeded.
    return riuscito ? 0 : 1;
}
