/*
 * Builds the program's link targets and its logo. The version is cut from the title and goes into
 * each mail subject, and every target opens through Qt's desktop services. The logo is painted
 * anew at each call.
 */
#include "Collegamenti.h"

#include <QDesktopServices>
#include <QFont>
#include <QPainter>
#include <QUrl>

QString VersioneDaTitolo(const QString &titolo)
{
    // The version is taken by position, not by parsing: it is the four characters from index 8. A
    // seven-letter name, a space and "5.00" gives "5.00"; a shorter title gives fewer characters
    // or none.
    return titolo.mid(8, 4);
}

QString IndirizzoCollegamento(Collegamento collegamento, const QString &versione)
{
    const QString posta =
        QStringLiteral("mailto:%1?subject=Velmora %2").arg(QLatin1String(IndirizzoPosta), versione);
    switch (collegamento) {
    case Collegamento::Sito:
        return QString::fromLatin1(IndirizzoSito);
    case Collegamento::Messaggio:
        return posta + QStringLiteral(" About...");
    case Collegamento::Iscrizione:
        return posta + QStringLiteral(" - SUBSCRIBE");
    case Collegamento::Cancellazione:
        return posta + QStringLiteral(" - UNSUBSCRIBE");
    }
    return {};
}

void ApriCollegamento(const QString &indirizzo)
{
    QDesktopServices::openUrl(QUrl(indirizzo));
}

QImage LogoVelmora(int larghezza, int altezza)
{
    QImage logo(larghezza, altezza, QImage::Format_ARGB32_Premultiplied);
    logo.fill(QColor(0, 128, 128));
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(QRectF(0.5, 0.5, larghezza - 1, altezza - 1));
    QFont carattere(QStringLiteral("Liberation Sans"));
    carattere.setBold(true);
    // The text height is 55% of the logo height, at least 6 pixels, so the 31-pixel logo gets 17.
    carattere.setPixelSize(std::max(6, altezza * 11 / 20));
    p.setFont(carattere);
    // The full name is drawn only when the logo is at least twice as wide as tall, as 88 x 31 is;
    // otherwise a single letter.
    const QString testo =
        larghezza >= 2 * altezza ? QStringLiteral("Velmora") : QStringLiteral("V");
    p.drawText(logo.rect(), Qt::AlignCenter, testo);
    return logo;
}
