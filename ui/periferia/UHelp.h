#pragma once

// The program's help: Italian HTML pages in the "help" folder beside the program, one page
// per topic, and a window of our own to read them (contents list, back and forward, search
// within the page).
//
// A topic is named in capitals ("PREFERENZE", "OMOCODIA"); its page is the name in small
// letters with ".html". The contents page is "indice.html"; its links, in order, make the
// contents list.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class QToolButton;
class QUrl;

inline constexpr const char *PaginaIndice = "indice.html";

// The page file of a topic name, or an empty text when the name is not a topic name (only
// letters, digits and "_" are).
QString PaginaArgomento(const QString &argomento);

// Where a window whose outer size (title bar and borders included) is `ingombro` goes so that
// it lies inside `area`: at `voluto` when it fits, otherwise moved left and up just enough,
// and never above or left of the area.
QPoint PostoNellArea(QPoint voluto, QSize ingombro, const QRect &area);

class TfrmHelp : public QWidget
{
    Q_OBJECT
public:
    // `cartella`: the folder of the pages.
    explicit TfrmHelp(const QString &cartella, QWidget *parent = nullptr);

    // Shows the window with the contents, or with the page of a topic. A missing folder,
    // page or an invalid topic name leave the window as it was and return the message;
    // an empty text means success.
    QString ApriIndice();
    QString ApriArgomento(const QString &argomento);

    // Looks for the text from the current position onwards, wrapping to the top once; false
    // (with "Testo non trovato" shown beside the field) when the page does not hold it.
    bool Cerca(const QString &testo);

    // The file name of the page on show ("preferenze.html"), empty before the first.
    QString PaginaCorrente() const;
    QString Cartella() const { return m_cartella; }

    QListWidget *lsbArgomenti;
    QTextBrowser *txtPagina;
    QToolButton *spbIndietro;
    QToolButton *spbAvanti;
    QToolButton *spbIndice;
    QLineEdit *edtCerca;
    QPushButton *btnCerca;
    QLabel *lblEsito;

private:
    QString Apri(const QString &pagina);
    void CaricaIndice();
    void PaginaCambiata(const QUrl &indirizzo);
    void lsbArgomentiClick();

    QString m_cartella;
};
