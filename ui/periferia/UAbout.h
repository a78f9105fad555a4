#pragma once

// The "Info" window: the credits rising through a small panel, Play and Pause, the links to
// the product site, the mailing list and the maker's mail, and the player of the background
// music, which lives here for the whole run.
//
// The window has no timer of its own: the main window's clock tick calls Scorri, and the
// window asks the main window for a shorter period while it is open (ImpostaPeriodoTimer).

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

#include "LettoreMidi.h"

class QFrame;
class QLabel;
class QPushButton;
class QTextEdit;
class QToolButton;

// What the window takes from outside.
struct AmbienteAbout
{
    QString titolo = QStringLiteral("Velmora 5.00"); // the application title
    QString fileMusica;                              // the background tune
    UscitaAudio uscitaAudio;                         // where the music goes
    std::string fontSonoro;                          // empty: the default sound font
};

// The credits shown in the window.
QString TestoCrediti();

class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    // Positions of the credits inside the panel: a copy enters at the panel's lower edge,
    // and the other copy is sent there once the first one's bottom edge reaches the row.
    static constexpr int TopIngresso = 120;
    static constexpr int RigaCambio = 62;
    // Timer periods the window asks for: while open, and when the mouse moves over it.
    static constexpr int PeriodoAperto = 1;
    static constexpr int PeriodoMovimento = 5;
    // The shortest period actually set: the credits rise one pixel per tick, and a desktop
    // timer of the original platform never ticked faster than this.
    static constexpr int PeriodoMinimo = 16;

    explicit TfrmAbout(const AmbienteAbout &ambiente = {}, QWidget *parent = nullptr);
    ~TfrmAbout() override;

    // How the window reads and sets the main window's timer period (milliseconds). Without
    // them the window changes no period.
    void ImpostaPeriodoTimer(std::function<int()> leggi, std::function<void(int)> imposta);

    // What the window runs first at every activation: the main window's settings load, so
    // that the settings in memory follow the store again. Without it nothing is reloaded.
    void ImpostaCaricaImpostazioni(std::function<void()> carica);

    // The date of the locality data in use ("GG/MM/AAAA"), named in the window; empty hides
    // the line.
    void ImpostaDatiLocalita(const QString &data);

    // The about command: remembers the timer period and asks for the short one, turns the
    // scrolling on, places the window with its top at `principale`'s top and its left 59
    // pixels right of `principale`'s left, and shows it modally. The period is put back when
    // it closes.
    int Mostra(QWidget *principale);

    // One clock tick: while the window is active and scrolling, both copies of the credits
    // rise by one pixel, each re-entering at the panel's lower edge in turn.
    void Scorri();
    bool ScorrimentoAttivo() const { return m_scorrimento; }

    // The player of the background music (its file is set at creation).
    LettoreMidi mdpPlayer;

    QLabel *lblDatiLocalita;
    QFrame *pnlScroll;
    QTextEdit *mem1About;
    QTextEdit *mem2About;
    QToolButton *spbPlay;
    QToolButton *spbPause;
    QLabel *Label4;
    QLabel *imgWebSite;
    QLabel *lblWebSite;
    QLabel *lblMailingListIscr;
    QLabel *lblMailingListCanc;
    QLabel *imgMailTo;
    QLabel *lblMailTo;
    QLabel *Label1;
    QLabel *Label5;
    QPushButton *btnChiudi;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int esito) override;
    bool eventFilter(QObject *oggetto, QEvent *event) override;

private:
    void FormActivate();
    void spbPlayClick();
    void spbPauseClick();
    void btnChiudiClick();
    void MemoCambiato();
    void ImpostaScorrimento(bool attivo);
    void ReazioneSemplice();
    void ChiediPeriodo(int millisecondi);
    void ApriCollegamentoDi(QObject *controllo);

    QString m_versione;
    bool m_scorrimento = true;
    int m_periodoSalvato = 0;
    std::function<int()> m_leggiPeriodo;
    std::function<void(int)> m_impostaPeriodo;
    std::function<void()> m_caricaImpostazioni;
    QList<QLabel *> m_etichetteLink; // the four link labels
    QList<QObject *> m_link;         // the six link controls
};
