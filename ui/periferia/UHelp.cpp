/*
 * Runs the help window over a folder of HTML pages. An open call checks that the file exists and
 * fills the topic list once from the index page's links. It then loads the page into the browser
 * and raises the window, giving back an error text on failure. Page changes in the browser set the
 * window title and the list selection, and its history enables Back and Forward. The search box
 * searches the current page, wrapping once to the top.
 */
#include "UHelp.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "Comando.h"

// Moves a rectangle of size ingombro, placed at voluto, until it lies inside area, keeping its
// size. With an area of 1920 x 1080, a 300 x 200 rectangle at (1800, 100) ends at (1620, 100).
// Left and top are clamped last, so a rectangle larger than the area keeps its top-left corner on
// the area's.
QPoint PostoNellArea(QPoint voluto, QSize ingombro, const QRect &area)
{
    QRect posto(voluto, ingombro);
    posto.moveRight(std::min(posto.right(), area.right()));
    posto.moveBottom(std::min(posto.bottom(), area.bottom()));
    posto.moveLeft(std::max(posto.left(), area.left()));
    posto.moveTop(std::max(posto.top(), area.top()));
    return posto.topLeft();
}

QString PaginaArgomento(const QString &argomento)
{
    // Only letters, digits and underscores pass, so a topic cannot name a path. "Calcolo" gives
    // "calcolo.html"; an empty topic gives an empty text.
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!nome.match(argomento).hasMatch())
        return {};
    return argomento.toLower() + QStringLiteral(".html");
}

TfrmHelp::TfrmHelp(const QString &cartella, QWidget *parent)
    : QWidget(parent, Qt::Window), m_cartella(cartella)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Velmora - Help"));
    resize(720, 520);

    auto pulsante = [this](const char *nome, const QString &hint, QStyle::StandardPixmap glifo) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(nome));
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(glifo));
        return b;
    };
    spbIndietro = pulsante("spbIndietro", QStringLiteral("Indietro"), QStyle::SP_ArrowBack);
    spbAvanti = pulsante("spbAvanti", QStringLiteral("Avanti"), QStyle::SP_ArrowForward);
    spbIndice = pulsante("spbIndice", QStringLiteral("Indice"), QStyle::SP_DirHomeIcon);
    edtCerca = new QLineEdit(this);
    edtCerca->setObjectName(QStringLiteral("edtCerca"));
    edtCerca->setPlaceholderText(QStringLiteral("Cerca nella pagina"));
    btnCerca = new QPushButton(QStringLiteral("&Trova"), this);
    btnCerca->setObjectName(QStringLiteral("btnCerca"));
    lblEsito = new QLabel(this);
    lblEsito->setObjectName(QStringLiteral("lblEsito"));

    lsbArgomenti = new QListWidget(this);
    lsbArgomenti->setObjectName(QStringLiteral("lsbArgomenti"));
    lsbArgomenti->setWordWrap(true);
    lsbArgomenti->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtPagina = new QTextBrowser(this);
    txtPagina->setObjectName(QStringLiteral("txtPagina"));
    txtPagina->setOpenExternalLinks(true);
    // Relative links and pictures in the pages resolve against the help folder, and external links
    // go to the desktop's browser.
    txtPagina->setSearchPaths({m_cartella});

    auto *barra = new QHBoxLayout;
    barra->addWidget(spbIndietro);
    barra->addWidget(spbAvanti);
    barra->addWidget(spbIndice);
    barra->addSpacing(12);
    barra->addWidget(edtCerca, 1);
    barra->addWidget(btnCerca);
    barra->addWidget(lblEsito);
    auto *divisore = new QSplitter(this);
    divisore->addWidget(lsbArgomenti);
    divisore->addWidget(txtPagina);
    divisore->setStretchFactor(1, 1);
    divisore->setSizes({250, 470});
    auto *colonna = new QVBoxLayout(this);
    colonna->addLayout(barra);
    colonna->addWidget(divisore, 1);

    // Back and Forward start disabled and then follow the browser's history signals.
    spbIndietro->setEnabled(false);
    spbAvanti->setEnabled(false);
    connect(spbIndietro, &QToolButton::clicked, txtPagina, &QTextBrowser::backward);
    connect(spbAvanti, &QToolButton::clicked, txtPagina, &QTextBrowser::forward);
    connect(spbIndice, &QToolButton::clicked, this, Comando(this, &TfrmHelp::ApriIndice));
    connect(txtPagina, &QTextBrowser::backwardAvailable, spbIndietro, &QToolButton::setEnabled);
    connect(txtPagina, &QTextBrowser::forwardAvailable, spbAvanti, &QToolButton::setEnabled);
    connect(txtPagina, &QTextBrowser::sourceChanged, this,
            Comando(this, &TfrmHelp::PaginaCambiata));
    connect(lsbArgomenti, &QListWidget::itemClicked, this,
            Comando(this, &TfrmHelp::lsbArgomentiClick));
    connect(lsbArgomenti, &QListWidget::itemActivated, this,
            Comando(this, &TfrmHelp::lsbArgomentiClick));
    connect(btnCerca, &QPushButton::clicked, this, Comando([this] { Cerca(edtCerca->text()); }));
    connect(edtCerca, &QLineEdit::returnPressed, this,
            Comando([this] { Cerca(edtCerca->text()); }));
    connect(edtCerca, &QLineEdit::textEdited, lblEsito, &QLabel::clear);
}

void TfrmHelp::CaricaIndice()
{
    // The list is built only once. If the index cannot be read, the list stays empty and the next
    // opening tries again.
    if (lsbArgomenti->count() > 0)
        return;
    QFile file(QDir(m_cartella).filePath(QLatin1String(PaginaIndice)));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString testo = QString::fromUtf8(file.readAll());
    auto *indice = new QListWidgetItem(QStringLiteral("Indice"), lsbArgomenti);
    indice->setData(Qt::UserRole, QString::fromLatin1(PaginaIndice));
    // Only links written exactly as href="name.html", with no other attribute, become topics; each
    // topic keeps its file name in UserRole.
    static const QRegularExpression link(
        QStringLiteral("<a href=\"([A-Za-z0-9_]+\\.html)\">([^<]+)</a>"));
    for (auto trovato = link.globalMatch(testo); trovato.hasNext();) {
        const QRegularExpressionMatch voce = trovato.next();
        // The link text passes through a text document, so HTML entities and tags come out as
        // plain text.
        QTextDocument titolo;
        titolo.setHtml(voce.captured(2));
        auto *riga = new QListWidgetItem(titolo.toPlainText(), lsbArgomenti);
        riga->setData(Qt::UserRole, voce.captured(1));
    }
}

QString TfrmHelp::Apri(const QString &pagina)
{
    const QString percorso = QDir(m_cartella).filePath(pagina);
    // On a missing file the error text comes back and the window is left as it was; on success the
    // result is empty.
    if (!QFileInfo(percorso).isFile())
        return QStringLiteral("Pagina della guida non trovata: \"%1\"")
            .arg(QDir::toNativeSeparators(percorso));
    CaricaIndice();
    txtPagina->setSource(QUrl::fromLocalFile(percorso));
    show();
    raise();
    activateWindow();
    return {};
}

QString TfrmHelp::ApriIndice()
{
    return Apri(QString::fromLatin1(PaginaIndice));
}

QString TfrmHelp::ApriArgomento(const QString &argomento)
{
    const QString pagina = PaginaArgomento(argomento);
    if (pagina.isEmpty())
        return QStringLiteral("Argomento della guida non valido: \"%1\"").arg(argomento);
    return Apri(pagina);
}

QString TfrmHelp::PaginaCorrente() const
{
    // Gives just the file name, the same form the list stores, or an empty text before any page is
    // loaded.
    return txtPagina->source().isEmpty() ? QString()
                                         : QFileInfo(txtPagina->source().toLocalFile()).fileName();
}

void TfrmHelp::PaginaCambiata(const QUrl &indirizzo)
{
    lblEsito->clear();
    const QString pagina = QFileInfo(indirizzo.toLocalFile()).fileName();
    setWindowTitle(QStringLiteral("Velmora - Help - %1").arg(txtPagina->documentTitle()));
    // Selects the topic whose stored file matches the new page; a page not in the index clears the
    // selection.
    for (int i = 0; i < lsbArgomenti->count(); ++i)
        if (lsbArgomenti->item(i)->data(Qt::UserRole).toString() == pagina) {
            lsbArgomenti->setCurrentRow(i);
            return;
        }
    lsbArgomenti->setCurrentRow(-1);
}

void TfrmHelp::lsbArgomentiClick()
{
    // A click and an activation both open the current item, and a failing Apri is ignored here.
    if (const QListWidgetItem *voce = lsbArgomenti->currentItem())
        Apri(voce->data(Qt::UserRole).toString());
}

bool TfrmHelp::Cerca(const QString &testo)
{
    lblEsito->clear();
    if (testo.isEmpty())
        return false;
    // find searches forward from the cursor. On a miss the cursor goes to the start and one more
    // search runs, so the search wraps once.
    if (txtPagina->find(testo))
        return true;
    QTextCursor inizio = txtPagina->textCursor();
    inizio.movePosition(QTextCursor::Start);
    txtPagina->setTextCursor(inizio);
    if (txtPagina->find(testo))
        return true;
    lblEsito->setText(QStringLiteral("Testo non trovato"));
    return false;
}
