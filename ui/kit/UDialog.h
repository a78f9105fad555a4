#pragma once

#include <functional>

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QString>

class QLabel;
class QPushButton;

// The program's message channels and its own message dialog.
//
// Every message the user sees goes through one of three helpers:
//   - MostraEccezione (UExcept.h): refusals raised as EMyException and unexpected errors;
//   - MostraMessaggio (below): the program's own dialog with one of its six pictures;
//   - MostraMessageBox (below): the platform's standard message box with an icon.
// Tests answer all three without a modal window through ImpostaRispostaMessaggi or, more
// simply, a RegistroMessaggi object.

enum class CanaleMessaggio { Eccezione, Messaggio, Standard };

// What a channel was asked to show.
struct MessaggioMostrato
{
    CanaleMessaggio canale = CanaleMessaggio::Messaggio;
    QString titolo; // window caption
    QString testo;  // the text as the user reads it (before any "&" doubling)
    // Messaggio: the kind word ("Warning", "Triste", ...). Eccezione: the readable class
    // name of the exception. Standard: empty.
    QString tipo;
    QMessageBox::Icon icona = QMessageBox::NoIcon;                   // Standard only
    QMessageBox::StandardButtons pulsanti = QMessageBox::Ok;         // Standard only
    QMessageBox::StandardButton predefinito = QMessageBox::NoButton; // Standard only
};

// Replaces the windows of the three channels: while a handler is set, each helper hands it
// the message and returns its answer instead of opening a modal window (MostraMessaggio and
// MostraEccezione ignore the answer). An empty handler restores the real windows. Returns
// the handler that was set before.
using RispostaMessaggi = std::function<QMessageBox::StandardButton(const MessaggioMostrato &)>;
RispostaMessaggi ImpostaRispostaMessaggi(RispostaMessaggi risposta);

// For the helpers of the channels: when a handler is set, hands it `messaggio`, stores its
// answer in `esito` and returns true; otherwise returns false and the helper shows its window.
bool RispondiSeIntercettato(const MessaggioMostrato &messaggio, QMessageBox::StandardButton &esito);

// For tests: while alive, records every message of every channel and answers each with
// `risposta` (or with the next answer queued by Rispondi). Restores the previous handler
// when destroyed.
class RegistroMessaggi
{
public:
    explicit RegistroMessaggi(QMessageBox::StandardButton risposta = QMessageBox::Ok);
    ~RegistroMessaggi();
    RegistroMessaggi(const RegistroMessaggi &) = delete;
    RegistroMessaggi &operator=(const RegistroMessaggi &) = delete;

    // Queues answers used one by one before falling back to the default answer.
    void Rispondi(QMessageBox::StandardButton risposta);

    QList<MessaggioMostrato> messaggi;

private:
    QMessageBox::StandardButton m_risposta;
    QList<QMessageBox::StandardButton> m_coda;
    RispostaMessaggi m_precedente;
};

// The standard message box: icon, caption, text and buttons (Yes/No shown as "Sì"/"No").
// Returns the button chosen (Escape or the close box: the escape button, else NoButton).
QMessageBox::StandardButton
MostraMessageBox(QWidget *parent, QMessageBox::Icon icona, const QString &titolo,
                 const QString &testo, QMessageBox::StandardButtons pulsanti = QMessageBox::Ok,
                 QMessageBox::StandardButton predefinito = QMessageBox::NoButton);

// Shows the program's message dialog modally and returns when it is closed. `tipo` is one
// of "Warning", "Question", "Info", "Error", "Allegro", "Triste" (letter case counts); any
// other word shows no picture. A line feed in `testo` starts a new line.
void MostraMessaggio(const QString &titolo, const QString &testo, const QString &tipo);

// The message window: a text, one of six 32 x 32 pictures and an OK button.
class TfrmMsgDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMsgDlg(QWidget *parent = nullptr);

    // Sets caption, text ("&" doubled so it shows as itself) and picture without showing.
    void Prepara(const QString &titolo, const QString &testo, const QString &tipo);

    // Prepara, then shows the window modally.
    void MostraMessaggio(const QString &titolo, const QString &testo, const QString &tipo);

    // The kind whose picture is visible; empty when none is.
    QString TipoMostrato() const;

    QLabel *lblMessage;
    QLabel *imgWarning;
    QLabel *imgConfirmation;
    QLabel *imgInformation;
    QLabel *imgError;
    QLabel *imgAllegro;
    QLabel *imgTriste;
    QPushButton *OKBtn;

private:
    void OKBtnClick();
};
