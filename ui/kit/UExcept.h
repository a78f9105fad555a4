#pragma once

#include <exception>
#include <functional>

#include <QApplication>
#include <QDialog>
#include <QString>

#include "Eccezioni.h"

class QLabel;
class QPushButton;

// The exception report: every exception that escapes an event handler ends here, and
// refusals of user input (EMyException) are shown here on purpose.
//
// Text shown, by class name: EMyException -> its message; EConvertError, EDBEditError ->
// "I dati inseriti non sono validi"; EErroreImpostazioni (a settings file that cannot be
// written) -> "Errore di input/output", line feed, its message naming the file; anything else ->
// class name, line feed, message, two line feeds, and the request to report the error with our
// contact.

inline constexpr const char *TestoDatiNonValidi = "I dati inseriti non sono validi";
inline constexpr const char *TestoErroreIO = "Errore di input/output";
inline constexpr const char *TestoSegnalazione =
    " Prego segnalare errore di tipo Exception all'autore:";
inline constexpr const char *TestoContatto =
    " scrivete ad assistenza@velmora.it indicando il messaggio qui sopra. Grazie per la "
    "collaborazione!";

// Readable (demangled) class name of the exception's dynamic type, e.g. "EMyException",
// "std::runtime_error".
QString NomeClasseEccezione(const std::exception &e);

// The report text for an exception of class `nomeClasse` with message `messaggio`.
QString TestoEccezione(const QString &nomeClasse, const QString &messaggio);

// Shows the report for `e` modally (or hands it to the message hook of UDialog.h). Reports
// come one at a time: one raised while another is open waits for it to close, and a repeat
// of an open or waiting report is dropped.
void MostraEccezione(const std::exception &e);

// Inside a catch block: reports the exception being handled, whatever its type (one that
// does not derive from std::exception shows its class name and an empty message).
void MostraEccezioneCorrente();

class TfrmException : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmException(QWidget *parent = nullptr);

    // Sets caption, text, width, button placement and help button without showing.
    void Prepara(const QString &nomeClasse, const QString &messaggio, int helpContext);

    // Prepara, then shows the window modally.
    void MostraEccezione(const QString &nomeClasse, const QString &messaggio, int helpContext);

    int HelpContext() const { return m_helpContext; }

    QLabel *lblMessage;
    QLabel *imgWarning;
    QPushButton *btnOkExcept;
    QPushButton *btnHelpExcept;

private:
    void btnHelpExceptClick();
    int m_helpContext = 0;
};

// The height in pixels that the compute command gives the report window, kept for every
// later report; its OK button then sits 60 pixels above the bottom edge. 0 (the start) lets
// the window take the height of its text.
void ImpostaAltezzaRapporto(int altezza);
int AltezzaRapporto();

// Opens the help at a context number; the help button of the report calls it. Set by the
// part of the program that owns the help (default: nothing happens).
void ImpostaApriGuidaContesto(std::function<void(int)> apri);

// The application object of the program: reports every exception that escapes an event
// handler through MostraEccezione, abandons that event, and goes on with the next one.
class TApplicazione : public QApplication
{
    Q_OBJECT

public:
    TApplicazione(int &argc, char **argv);
    bool notify(QObject *destinatario, QEvent *evento) override;
};

// Main function for Qt Test programs whose tests click commands that may raise: runs the
// test object under TApplicazione, so that an exception from a handler reaches the report
// (answer it with a RegistroMessaggi) instead of escaping the event loop. Needs <QtTest>.
#define VELMORA_TEST_MAIN(ClasseTest)                                                              \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        TApplicazione app(argc, argv);                                                             \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        ClasseTest prova;                                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&prova, argc, argv);                                                   \
    }
