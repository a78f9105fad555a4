#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class QShowEvent;

// The details window: a small list window that shows either the details of the current job
// (the analysis report of a checked code and the history of the place of birth) or the fixed
// warning about who issues fiscal codes. It is a view: the caller hands in what to show
// before opening it; the lines and texts themselves belong to the caller.

// What the window shows.
struct ContenutoDettagli
{
    QString titolo = QStringLiteral("  Velmora - Dettagli");  // window caption
    QString etichetta = QStringLiteral("Informazioni varie"); // status text lblDettagli
    QStringList righe;   // the lines of the details list, in order
    bool avviso = false; // true: the warning list instead of the details list
};

class TfrmDettagli : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDettagli(QWidget *parent = nullptr);

    // The fifteen lines of the warning, blanks included.
    static const QStringList &RigheAvviso();

    // Sets caption, status text, details lines and the list on show, without showing.
    void Imposta(const ContenutoDettagli &contenuto);
    const ContenutoDettagli &Contenuto() const { return m_contenuto; }

    // The warning list over the details list, the OK button focused.
    void FormActivate();

    QListWidget *lsbDettagli;
    QListWidget *lsbAvviso;
    QPushButton *btnChiudiDettagli;
    QLabel *lblDettagli;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *oggetto, QEvent *event) override;

private:
    ContenutoDettagli m_contenuto;
};
