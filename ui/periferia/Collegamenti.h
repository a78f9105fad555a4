#pragma once

// The links of the program: the product web site, the mail messages to its maker, and the
// product logo that the site controls show. Links open through the desktop's default action
// (QDesktopServices), so a web address opens the browser and a "mailto:" text a new message.

#include <QImage>
#include <QString>

#include "Banner.h"

// A second web address of the product, shown only as the hint of the about window's site
// link.
inline constexpr const char *IndirizzoSitoAlternativo = "https://velmora.it/";

// The version text: characters 9 to 12 of the application title ("5.00" of "Velmora 5.00").
QString VersioneDaTitolo(const QString &titolo);

enum class Collegamento {
    Sito,          // the product web site
    Messaggio,     // a message to the maker: subject "Velmora <version> About..."
    Iscrizione,    // mailing list, subject "Velmora <version> - SUBSCRIBE"
    Cancellazione, // mailing list, subject "Velmora <version> - UNSUBSCRIBE"
};

// The target text of a link for the given version text.
QString IndirizzoCollegamento(Collegamento collegamento, const QString &versione);

// Opens a target text by the desktop's default action; a target that cannot be opened fails
// silently.
void ApriCollegamento(const QString &indirizzo);

// The product logo: white "Velmora" on teal, drawn at the given size (88 x 31 in the about
// window, smaller beside the card).
QImage LogoVelmora(int larghezza, int altezza);
