// Draws the six 32 x 32 pictures of the message dialog and of the exception report:
// warning triangle, question and information bubbles, error disc, cheerful and sad face.
// Usage: DisegnaIconeDialogo [folder]   (default: assets/dialog)
// Shapes only, no fonts, so that the pictures come out the same on every machine.

#include <cstdio>
#include <functional>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace {

// Draws six 32 x 32 icons onto transparent ARGB32 images and saves each as a PNG in one folder.
// main creates the folder, then hands Salva a file name and a drawing function for each icon.
// Salva owns the image and an antialiased painter and passes that painter to the drawing function.
// The drawing functions only set pens, brushes and paths, and Domanda and Informazione share the
// bubble outline from Fumetto. A failed save is reported but does not stop the rest, and the exit
// code is 1 if any icon failed.
constexpr int Lato = 32;

const QColor Nero(0, 0, 0);
const QColor Bianco(255, 255, 255);
const QColor Giallo(255, 221, 0);
const QColor GialloViso(255, 214, 41);
const QColor Blu(0, 70, 200);
const QColor Rosso(210, 20, 20);
const QColor GrigioBordo(90, 90, 90);

// Round caps and joins soften line ends and the triangle's corners.
QPen Tratto(const QColor &colore, qreal spessore)
{
    return QPen(colore, spessore, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Avviso(QPainter &p)
{
    QPainterPath triangolo;
    triangolo.moveTo(16, 2.5);
    triangolo.lineTo(30, 28.5);
    triangolo.lineTo(2, 28.5);
    triangolo.closeSubpath();
    p.setPen(Tratto(Nero, 1.5));
    p.setBrush(Giallo);
    p.drawPath(triangolo);
    // The exclamation mark is filled with no pen, so it keeps exactly the size of its path.
    p.setPen(Qt::NoPen);
    p.setBrush(Nero);
    QPainterPath asta;
    asta.moveTo(14.2, 10);
    asta.lineTo(17.8, 10);
    // The bar narrows from 3.6 units at the top (14.2 to 17.8) to 1.6 units at the bottom (15.2 to
    // 16.8).
    asta.lineTo(16.8, 20.5);
    asta.lineTo(15.2, 20.5);
    asta.closeSubpath();
    p.drawPath(asta);
    p.drawEllipse(QPointF(16, 24.2), 1.9, 1.9);
}

void Fumetto(QPainter &p)
{
    QPainterPath fumetto;
    fumetto.addEllipse(QRectF(2, 2, 28, 22));
    QPainterPath coda;
    coda.moveTo(8, 19);
    coda.lineTo(5, 30);
    coda.lineTo(15, 22);
    coda.closeSubpath();
    p.setPen(Tratto(GrigioBordo, 1.2));
    p.setBrush(Bianco);
    // Joining ellipse and tail into one path gives one outline, with no stroke across the tail's
    // base inside the bubble.
    p.drawPath(fumetto.united(coda));
}

void Domanda(QPainter &p)
{
    // The bubble is painted first, so the symbol lies on top of its white fill.
    Fumetto(p);
    p.setPen(Tratto(Blu, 3.2));
    // Without NoBrush the open hook curve would be filled as a closed shape.
    p.setBrush(Qt::NoBrush);
    QPainterPath uncino;
    uncino.moveTo(11.5, 9.5);
    uncino.cubicTo(11.5, 4.5, 20.5, 4.5, 20.5, 9.0);
    uncino.cubicTo(20.5, 12.0, 16, 12.5, 16, 15.5);
    p.drawPath(uncino);
    p.setPen(Qt::NoPen);
    p.setBrush(Blu);
    p.drawEllipse(QPointF(16, 20), 1.9, 1.9);
}

void Informazione(QPainter &p)
{
    Fumetto(p);
    p.setPen(Qt::NoPen);
    p.setBrush(Blu);
    p.drawEllipse(QPointF(16, 7.5), 2.1, 2.1);
    p.drawRoundedRect(QRectF(14.2, 11, 3.6, 10), 1.0, 1.0);
    // A tab on the stem's left (12.5 to 16) and a wider foot (12.5 to 19.5) turn the stem into a
    // serif "i".
    p.drawRect(QRectF(12.5, 11, 3.5, 1.8));
    p.drawRect(QRectF(12.5, 19.6, 7, 1.8));
}

void Errore(QPainter &p)
{
    p.setPen(Tratto(QColor(140, 0, 0), 1.2));
    p.setBrush(Rosso);
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(Tratto(Bianco, 3.6));
    p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
    p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
}

void Viso(QPainter &p, bool allegro)
{
    p.setPen(Tratto(Nero, 1.2));
    p.setBrush(GialloViso);
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(Nero);
    p.drawEllipse(QRectF(10, 9, 3.4, 5));
    p.drawEllipse(QRectF(18.6, 9, 3.4, 5));
    p.setPen(Tratto(Nero, 2.0));
    p.setBrush(Qt::NoBrush);
    QPainterPath bocca;
    if (allegro) {
        bocca.moveTo(9, 18.5);
        // The control point lies below the ends (27.5 against 18.5), so the mouth bends down into
        // a smile; the sad mouth puts it above.
        bocca.quadTo(16, 27.5, 23, 18.5);
    } else {
        bocca.moveTo(9.5, 24.5);
        bocca.quadTo(16, 17.5, 22.5, 24.5);
    }
    p.drawPath(bocca);
}

bool Salva(const QString &cartella, const char *nome,
           const std::function<void(QPainter &)> &disegna)
{
    QImage immagine(Lato, Lato, QImage::Format_ARGB32);
    immagine.fill(Qt::transparent);
    {
        // The painter ends when this block closes, so the image is finished before it is saved.
        QPainter p(&immagine);
        p.setRenderHint(QPainter::Antialiasing);
        disegna(p);
    }
    const QString percorso = QDir(cartella).filePath(QString::fromLatin1(nome));
    if (!immagine.save(percorso, "PNG")) {
        std::fprintf(stderr, "Impossibile scrivere %s\n", qPrintable(percorso));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const QString cartella =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets/dialog");
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(cartella)) {
        std::fprintf(stderr, "Impossibile creare la cartella %s\n", qPrintable(cartella));
        return 1;
    }
    bool riuscito = true;
    // Using &= rather than && still tries every icon after a failure.
    riuscito &= Salva(cartella, "warning.png", Avviso);
    riuscito &= Salva(cartella, "confirmation.png", Domanda);
    riuscito &= Salva(cartella, "information.png", Informazione);
    riuscito &= Salva(cartella, "error.png", Errore);
    riuscito &= Salva(cartella, "allegro.png", [](QPainter &p) { Viso(p, true); });
    riuscito &= Salva(cartella, "triste.png", [](QPainter &p) { Viso(p, false); });
    return riuscito ? 0 : 1;
}
