#pragma once

// What the print system answered to the last job handed to it. Qt's CUPS engine hands the
// finished job to the spooler and keeps no answer: a queue that refuses the job, or a spooler
// that cannot be reached, would otherwise pass for a print done.

#include <QString>

class QPrinter;

// Empty when the print system took the last job `stampante` sent from this thread (or when
// the printer writes a file, with no print system involved); otherwise the system's reason.
QString RifiutoDelSistemaDiStampa(const QPrinter &stampante);
