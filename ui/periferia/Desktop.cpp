/*
 * Gives Qt the window class and desktop entry naming this program.
 */
#include "Desktop.h"

#include <QGuiApplication>

void ImpostaIdentitaDesktop()
{
    QCoreApplication::setApplicationName(QLatin1String(ClasseFinestre));
    QGuiApplication::setDesktopFileName(QLatin1String(IdDesktop));
}
