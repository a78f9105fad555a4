#pragma once

// The preferences window: the message after copying, the colours of the code and of the other
// data on the card, and the line of text (with its colour) at the bottom of the card.
//
// The main window hands in its in-memory settings (Imposta) and its card picture
// (ImpostaTesserino) and shows the window modally; afterwards it takes the settings back
// (Impostazioni), whatever the outcome, and keeps them for the rest of the run. The window
// writes the store itself on Conferma and paints the card through the card operations,
// then emits TesserinoCambiato so the main window can show the new picture.

#include <functional>
#include <optional>

#include <QColor>
#include <QDialog>
#include <QImage>

#include "Colori.h"
#include "Impostazioni.h"
#include "Tesserino.h"

class QCheckBox;
class QColorDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmPreferenze : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPreferenze(QWidget *parent = nullptr);

    // The in-memory settings the window starts from at its next activation.
    void Imposta(const ImpostazioniInMemoria &impostazioni);
    // The in-memory settings as the window left them (changed colours stay changed until
    // Annulla puts the remembered ones back).
    const ImpostazioniInMemoria &Impostazioni() const { return m_impostazioni; }

    // The card the window paints on after Conferma, how to read the data currently on it,
    // the user-text metrics fixed at start-up and the resolution class of the drawing.
    // Without a card nothing is painted.
    void ImpostaTesserino(StatoTesserino *tesserino, std::function<DatiTesserino()> datiTesserino,
                          MetricheTestoUtente metriche, ClasseRisoluzione classe);

    // Chooses a colour starting from `iniziale`: the answer, or nothing when the chooser was
    // cancelled. By default it opens ColorDialog1 modally; tests may drive that dialog from a
    // timer or replace the whole step.
    std::function<std::optional<QColor>(const QColor &iniziale)> sceltaColore;

    // Handlers.
    void FormActivate();
    void btnCFColorClick();
    void btnAltriDatiColorClick();
    void btnUserTextColorClick();
    void btnSalvaClick();
    void btnAnnullaClick();
    void BitBtn2Click();

    // Closing the window by its close box or Escape counts as Annulla, so colours chosen and
    // not confirmed never stay in memory.
    void reject() override;
    // Showing the window activates it (FormActivate) every time.
    void setVisible(bool visible) override;

    QGroupBox *GroupBox1;
    QCheckBox *ckbMsgAfterCopy;
    QGroupBox *GroupBox2;
    QLabel *Label1;
    QFrame *pnlCFColor;
    QPushButton *btnCFColor;
    QLabel *Label2;
    QFrame *pnlAltriDatiColor;
    QPushButton *btnAltriDatiColor;
    QGroupBox *GroupBox3;
    QLineEdit *edtUserText;
    QPushButton *btnUserTextColor;
    QPushButton *btnSalva;
    QPushButton *btnAnnulla;
    QPushButton *BitBtn2;
    QColorDialog *ColorDialog1;

signals:
    // The card picture was painted on.
    void TesserinoCambiato();
    // The code colour to give the code field and the code label.
    void ColoreCodiceCambiato(const QColor &colore);
    // Help topic to open in the help file beside the program.
    void AiutoRichiesto(const QString &argomento);

private:
    // Runs the chooser for a setting whose current colour is `attuale`: the chosen colour, or
    // nothing when cancelled or refused (white, with its message).
    std::optional<TColore> ScegliColore(TColore attuale);
    static void ColoraPannello(QFrame *pannello, TColore colore);
    // Runs the chooser for the setting of a swatch: a chosen colour goes to `colore`, to the
    // swatch and, as its name, to `testo`; a cancelled or refused choice changes nothing.
    void CambiaColorePannello(QFrame *pannello, TColore &colore, QString &testo);
    void ColoraTestoUtente(TColore colore);

    ImpostazioniInMemoria m_impostazioni;
    // Colours shown by the two swatches and by the user-text field.
    TColore m_coloreCF = clBlack;
    TColore m_coloreAltriDati = clBlack;
    TColore m_coloreTestoUtente = clBlue;
    // As they were at activation, for Annulla.
    QString m_cfColorRicordato;
    QString m_altriDatiColorRicordato;
    QString m_userTextColorRicordato;
    bool m_msgAfterCopyRicordato = false;

    StatoTesserino *m_tesserino = nullptr;
    std::function<DatiTesserino()> m_datiTesserino;
    MetricheTestoUtente m_metriche;
    ClasseRisoluzione m_classe = ClasseRisoluzione::Normale;
};
