/*
 * Builds a fixed-size modal window that stacks two lists in the same rectangle: one for
 * caller-supplied detail lines, one for a fixed warning. There is also an OK button and a sunken
 * status label. Imposta copies the caller's content, refills the details list only when its lines
 * change, and shows exactly one of the two lists. Each showing realigns the warning list over the
 * details list and focuses OK. An event filter on the button and both lists closes the window on
 * Escape.
 */
#include "UDettagli.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "TestoFisso.h"

namespace {

constexpr int AltezzaRiga = 14;

// Every line of the lists is 14 pixels high, whatever the font's own height.
class DelegatoRiga : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base delegate's width is kept and only the height is forced; with uniform item sizes
        // set below, every row takes this height.
        return {QStyledItemDelegate::sizeHint(option, index).width(), AltezzaRiga};
    }
};

QListWidget *NuovoElenco(QWidget *parent, const char *nome)
{
    auto *elenco = new QListWidget(parent);
    elenco->setObjectName(QString::fromLatin1(nome));
    // Both lists get this same rectangle, so they overlap and only the visible one is seen.
    elenco->setGeometry(2, 2, 350, 238);
    ImpostaTestoFissoBlu(elenco, 11);
    elenco->setItemDelegate(new DelegatoRiga(elenco));
    elenco->setUniformItemSizes(true);
    // No tab stop: the lists take the focus only from a click.
    elenco->setFocusPolicy(Qt::ClickFocus);
    return elenco;
}

} // namespace

const QStringList &TfrmDettagli::RigheAvviso()
{
    static const QStringList righe = {
        QString(),
        QStringLiteral("               AVVERTENZE"),
        QString(),
        QStringLiteral(" Si ricorda, che il Codice Fiscale per le "),
        QStringLiteral(" persone fisiche viene generato esclusivamente "),
        QStringLiteral(" dal Sistema Informativo del Ministero delle "),
        QStringLiteral(" Finanze che ne assicura anche l'univocità. "),
        QStringLiteral(" Velmora, come qualsiasi altro software dello "),
        QStringLiteral(" stesso genere, calcola o controlla sempre un"),
        QStringLiteral(" codice fiscale PRESUNTO, in relazione ai "),
        QStringLiteral(" dati indicati. Solo il Ministero delle Finanze "),
        QStringLiteral(" può stabilire se un codice fiscale è "),
        QStringLiteral(" attribuibile o meno alla persona indicata."),
        QStringLiteral(" Per maggiori informazioni consultare il manuale"),
        QStringLiteral(" o Help in linea."),
    };
    return righe;
}

TfrmDettagli::TfrmDettagli(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDettagli"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(354, 305);
    setModal(true);

    lsbDettagli = NuovoElenco(this, "lsbDettagli");
    lsbAvviso = NuovoElenco(this, "lsbAvviso");
    // The warning list is filled once here and stays hidden until a content with avviso set is
    // applied.
    lsbAvviso->addItems(RigheAvviso());
    lsbAvviso->hide();

    btnChiudiDettagli = new QPushButton(QStringLiteral("&OK"), this);
    btnChiudiDettagli->setObjectName(QStringLiteral("btnChiudiDettagli"));
    btnChiudiDettagli->setGeometry(139, 250, 75, 25);
    btnChiudiDettagli->setDefault(true);
    connect(btnChiudiDettagli, &QPushButton::clicked, this, &QDialog::accept);

    lblDettagli = new QLabel(this);
    lblDettagli->setObjectName(QStringLiteral("lblDettagli"));
    lblDettagli->setGeometry(0, 285, 354, 20);
    lblDettagli->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblDettagli->setTextFormat(Qt::PlainText);

    for (QWidget *controllo :
         {static_cast<QWidget *>(btnChiudiDettagli), static_cast<QWidget *>(lsbDettagli),
          static_cast<QWidget *>(lsbAvviso)})
        controllo->installEventFilter(this);

    // Applies the default content: no lines, the default caption and status text. The empty list
    // makes righeNuove true, so the details list starts cleared.
    Imposta(m_contenuto);
}

void TfrmDettagli::Imposta(const ContenutoDettagli &contenuto)
{
    // The list is rebuilt only when the lines differ or it is still empty; passing the same lines
    // again leaves the existing items as they are.
    const bool righeNuove = contenuto.righe != m_contenuto.righe || lsbDettagli->count() == 0;
    m_contenuto = contenuto;
    setWindowTitle(m_contenuto.titolo);
    lblDettagli->setText(m_contenuto.etichetta);
    if (righeNuove) {
        lsbDettagli->clear();
        lsbDettagli->addItems(m_contenuto.righe);
    }
    // Exactly one list is visible: the warning when avviso is true, the details otherwise.
    lsbDettagli->setVisible(!m_contenuto.avviso);
    lsbAvviso->setVisible(m_contenuto.avviso);
}

void TfrmDettagli::FormActivate()
{
    lsbAvviso->move(lsbDettagli->pos());
    btnChiudiDettagli->setFocus();
}

void TfrmDettagli::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base handler, so the focus goes to OK once the window is being shown.
    FormActivate();
}

bool TfrmDettagli::eventFilter(QObject *oggetto, QEvent *event)
{
    // Escape on the OK button or on either list closes the window.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        // Consuming the key keeps the focused list or button from also handling Escape.
        return true;
    }
    return QDialog::eventFilter(oggetto, event);
}
