#pragma once

// The update of the locality data from the register's files, as the Opzioni menu runs it: the
// work goes on a thread of its own behind a progress window, and the window of this unit then
// shows what changed (new, ceased, renamed and moved municipalities, with code, name, province
// and date).

#include <QDialog>
#include <QString>

#include "AggiornamentoDati.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

// Runs the update on a worker thread while a modal progress window follows it; returns when
// the work is over.
EsitoAggiornamento EseguiAggiornamento(QWidget *parent, const RichiestaAggiornamento &richiesta);

class TfrmDatiAggiornati : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDatiAggiornati(QWidget *parent = nullptr);

    // Fills the window from the outcome of a successful update.
    void Mostra(const EsitoAggiornamento &esito);

    QLabel *lblRiepilogo;
    QLabel *lblAvviso;
    QTableWidget *stgCambi;
    QPushButton *btnOK;

private:
    void btnOKClick();
};
