/*
 * Gives a control a monospaced, blue text look.
 */
#include "TestoFisso.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

void ImpostaTestoFissoBlu(QWidget *controllo, int pixel)
{
    QFont fisso(QStringLiteral("Courier New"));
    // The style hint and fixed pitch make the font matcher still choose a monospace face when the
    // named one is absent.
    fisso.setStyleHint(QFont::TypeWriter);
    fisso.setFixedPitch(true);
    fisso.setPixelSize(pixel);
    controllo->setFont(fisso);
    QPalette blu = controllo->palette();
    for (QPalette::ColorRole ruolo : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        blu.setColor(ruolo, Qt::blue);
    controllo->setPalette(blu);
}
