#pragma once

// The standard file dialog for saving a file the program writes or opening one it reads, with
// a hook so that a test answers it instead of a user.

#include <QString>

#include <functional>

class QWidget;

// What the dialog asks: its title, the proposed file (folder and name), the filter of the
// file type and the suffix added to a name typed without one.
struct RichiestaFile
{
    QString titolo;
    QString proposto;
    QString filtro;
    QString suffisso;
};

// Shows the save dialog modally and returns the chosen file, empty when cancelled. While a
// handler is set by ImpostaRispostaFile, the handler answers instead and no window opens.
QString ChiediFileDaSalvare(QWidget *parent, const RichiestaFile &richiesta);
// The same for a file to read: only an existing file can be chosen.
QString ChiediFileDaAprire(QWidget *parent, const RichiestaFile &richiesta);
using RispostaFile = std::function<QString(const RichiestaFile &)>;
// Sets the handler (empty restores the dialog) and returns the one set before.
RispostaFile ImpostaRispostaFile(RispostaFile risposta);
