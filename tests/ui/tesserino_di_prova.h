#pragma once

// Card data and user texts shared by the tests of the card drawing and of the preferences
// window.

#include <QString>

#include "Tesserino.h"

// A complete set of card values of ordinary length.
inline DatiTesserino DatiRossi()
{
    DatiTesserino d;
    d.codice = QStringLiteral("RSS MRA 80A01 H501U");
    d.cognome = QStringLiteral("ROSSI");
    d.nome = QStringLiteral("MARIA");
    d.sesso = QStringLiteral("F");
    d.luogo = QStringLiteral("ROMA");
    d.provincia = QStringLiteral("RM");
    d.dataNascita = QStringLiteral("01/01/1980");
    return d;
}

// A text of `larghezza` pixels exactly in the user-text font, built from wide and narrow
// letters (never leaving a remainder narrower than the narrowest letter); empty when no such
// text can be built.
inline QString TestoLargo(int larghezza, const MetricheTestoUtente &metriche)
{
    const QString lettere = QStringLiteral("Morl");
    QString testo;
    while (LarghezzaTestoUtente(testo, metriche) < larghezza) {
        bool aggiunto = false;
        for (QChar c : lettere) {
            const int nuova = LarghezzaTestoUtente(testo + c, metriche);
            if (nuova == larghezza || nuova <= larghezza - 2) {
                testo += c;
                aggiunto = true;
                break;
            }
        }
        if (!aggiunto)
            return QString();
    }
    return testo;
}
