#pragma once

// Reading back what the program printed or exported: the PDF's pages and title (pdfinfo), the
// page as pixels (pdftoppm), and the box of everything drawn on it.

#include <algorithm>
#include <cstdlib>

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Why the PDF tools cannot run here; empty when they can.
inline QString StrumentiPdfMancanti()
{
    for (const char *programma : {"pdftoppm", "pdfinfo"})
        if (QStandardPaths::findExecutable(QLatin1String(programma)).isEmpty())
            return QStringLiteral("%1 is missing").arg(QLatin1String(programma));
    return {};
}

// Runs a tool to its end (at most 20 seconds) and returns its standard output; its
// complaint (standard error, or a failed exit) goes to `errore` when given.
inline QString Esegui(const QString &programma, const QStringList &argomenti,
                      QString *errore = nullptr)
{
    QProcess processo;
    processo.start(programma, argomenti);
    const bool finito = processo.waitForFinished(20000);
    if (errore) {
        *errore = QString::fromLocal8Bit(processo.readAllStandardError());
        if (!finito || processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0)
            errore->prepend(programma + QStringLiteral(" failed: "));
        else
            errore->clear();
    }
    return QString::fromLocal8Bit(processo.readAllStandardOutput());
}

// The box around every pixel darker than near-white; empty for a blank picture.
inline QRect RiquadroScritto(const QImage &immagine)
{
    const QImage grigi = immagine.convertToFormat(QImage::Format_Grayscale8);
    int sinistra = grigi.width(), destra = -1, sopra = grigi.height(), sotto = -1;
    for (int y = 0; y < grigi.height(); ++y) {
        const uchar *riga = grigi.constScanLine(y);
        for (int x = 0; x < grigi.width(); ++x) {
            if (riga[x] < 0xF0) {
                sinistra = std::min(sinistra, x);
                destra = std::max(destra, x);
                sopra = std::min(sopra, y);
                sotto = std::max(sotto, y);
            }
        }
    }
    return destra < 0 ? QRect() : QRect(QPoint(sinistra, sopra), QPoint(destra, sotto));
}

// One line of pdfinfo's report, its value trimmed.
inline QString VoceInfo(const QString &pdf, const QString &voce)
{
    const QString info = Esegui(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &riga : info.split(QLatin1Char('\n')))
        if (riga.startsWith(voce + QLatin1Char(':')))
            return riga.mid(voce.size() + 1).trimmed();
    return {};
}

// The document title; a title written as a PostScript string (as cups-pdf passes the job's
// title on) loses its parentheses.
inline QString TitoloPdf(const QString &pdf)
{
    QString titolo = VoceInfo(pdf, QStringLiteral("Title"));
    if (titolo.startsWith(QLatin1Char('(')) && titolo.endsWith(QLatin1Char(')')))
        titolo = titolo.mid(1, titolo.size() - 2);
    return titolo;
}

// The first page of a PDF as pixels at `dpi`.
inline QImage Pagina(const QString &pdf, int dpi)
{
    const QString base = pdf + QStringLiteral("-pagina");
    Esegui(QStringLiteral("pdftoppm"),
           {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
            QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
            QStringLiteral("1"), pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

// Tolerance of the measured card, in printer dots: resampling blurs its edges by a dot or two.
inline constexpr int Tolleranza = 4;

inline bool Vicino(int misurato, int atteso)
{
    return std::abs(misurato - atteso) <= Tolleranza;
}

// Where the card should lie on a page whose printable area starts at `origine` (in dots),
// printed `dimensione` dots large: the card's own drawn box, scaled and moved there.
inline QRect RiquadroAtteso(const QImage &tesserino, QPoint origine, QSize dimensione)
{
    const QRect scritto = RiquadroScritto(tesserino);
    const double sx = double(dimensione.width()) / tesserino.width();
    const double sy = double(dimensione.height()) / tesserino.height();
    return QRect(
        QPoint(origine.x() + qRound(scritto.left() * sx), origine.y() + qRound(scritto.top() * sy)),
        QPoint(origine.x() + qRound((scritto.right() + 1) * sx) - 1,
               origine.y() + qRound((scritto.bottom() + 1) * sy) - 1));
}

// Both boxes within the tolerance, edge by edge; `spiegazione` gets both for a failure.
inline bool RiquadriVicini(const QRect &misurato, const QRect &atteso, QString &spiegazione)
{
    auto testo = [](const QRect &r) {
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    spiegazione = QStringLiteral("measured %1, expected %2").arg(testo(misurato), testo(atteso));
    return Vicino(misurato.left(), atteso.left()) && Vicino(misurato.top(), atteso.top()) &&
           Vicino(misurato.right(), atteso.right()) && Vicino(misurato.bottom(), atteso.bottom());
}
