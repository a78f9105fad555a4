#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The shared input box: one value asked in one of three modes. The caller fills a
// DatiInpBox (DatiInpBoxPerModo gives the standard preparation of each mode), shows the
// box, and reads back the OK result and the field text. The box itself only checks that
// the field is numeric and, in percentage mode, in range; the command does the rest.

enum class ModoInpBox { Iva = 0, Percentuale = 1, Anno = 2 };

// Bounds of the arrows and of the OK check of the percentage mode.
inline constexpr int PercentualeMinima = 50;
inline constexpr int PercentualeMassima = 150;
inline constexpr int AnnoMinimo = 1976;
inline constexpr int AnnoMassimo = 9999;

struct DatiInpBox
{
    ModoInpBox modo = ModoInpBox::Iva;
    QString titolo;         // window caption
    QString testo;          // prompt lblTesto
    QString captionOk;      // btnOk
    QString captionCancel;  // btnCancel
    bool frecce = false;    // spbInpBox shown and enabled
    int left = 81;          // edtTesto
    int width = 76;         // edtTesto
    int maxLength = 11;     // edtTesto
    bool maiuscolo = true;  // edtTesto forces upper case
    QString valore;         // field text: initial, and after the box closes
    bool fuocoSuOk = false; // initial focus on btnOk instead of the field
    bool ok = false;        // after the box closes: closed with the OK result
};

// The standard preparation of each mode, with `valore` as the initial field text:
// VAT: " Velmora - Controllo Partita I.V.A.", "Partita I.V.A da controllare", "&Controlla";
// percentage: " Velmora - Stampa", "Percentuale di stampa:", "&Stampa";
// year: " Velmora - Anno di Emissione", "Anno di emissione desiderato:", "&Conferma".
DatiInpBox DatiInpBoxPerModo(ModoInpBox modo, const QString &valore);

// The field value: the text up to its first "%", leading blanks skipped, then an optional
// sign and decimal digits, or "$" and hexadecimal digits, with nothing after. Empty when
// the text is not a number. Values beyond 16 bits are held at -32768 or 32767.
std::optional<int> ValoreCampoInpBox(const QString &testo);

// The out-of-range warning of the percentage mode (title "Velmora - Stampa").
inline constexpr const char *TestoPercentualeFuoriLimiti =
    "Sono ammesse solo percentuali da 50 % a 150 %.";

class TfrmInpBox : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmInpBox(QWidget *parent = nullptr);

    // Fills caption, prompt, buttons, arrows and field from `dati`.
    void Imposta(const DatiInpBox &dati);
    // The current state, with `valore` the field text and `ok` the last result.
    DatiInpBox Dati() const;
    ModoInpBox Modo() const { return m_modo; }

    // Fill, show modally, read back.
    DatiInpBox Chiedi(const DatiInpBox &dati);

    // Handlers (public so that the arrows can be exercised directly).
    void FormActivate();
    void spbInpBoxSuClick();
    void spbInpBoxGiuClick();
    void btnOkClick();

    QLabel *lblTesto;
    QLineEdit *edtTesto;
    QWidget *spbInpBox;        // the arrow pair
    QToolButton *spbInpBoxSu;  // up arrow
    QToolButton *spbInpBoxGiu; // down arrow
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    ModoInpBox m_modo = ModoInpBox::Iva;
    QString m_testoRicordato;
    bool m_fuocoSuOk = false;
};

// Shows a box filled from `dati` modally and returns what it holds when closed (`ok`,
// `valore`). While a handler is set by ImpostaRispostaInpBox, the handler answers instead
// and no window opens (tests); an empty handler restores the window.
DatiInpBox MostraInpBox(QWidget *parent, const DatiInpBox &dati);
using RispostaInpBox = std::function<DatiInpBox(const DatiInpBox &)>;
RispostaInpBox ImpostaRispostaInpBox(RispostaInpBox risposta);
