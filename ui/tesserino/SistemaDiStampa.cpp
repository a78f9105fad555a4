#include "SistemaDiStampa.h"

#include <QPrinter>

#include <cups/cups.h>

QString RifiutoDelSistemaDiStampa(const QPrinter &stampante)
{
    if (stampante.outputFormat() != QPrinter::NativeFormat || !stampante.outputFileName().isEmpty())
        return {};
    // The client library keeps the status of its last request per thread: here the job's
    // submission, the last request Qt makes when a print ends.
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return {};
    return QString::fromUtf8(cupsLastErrorString());
}
