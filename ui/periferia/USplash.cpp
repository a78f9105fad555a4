/*
 * Builds the start-up splash window and the hand cursor used over links. The constructor places
 * the picture, the year label and the loading label at fixed pixel positions, centres the window
 * on the primary screen and pushes the hand cursor as the application's override cursor.
 * MostraEAttendi then shows the window and blocks the calling thread for the waiting time.
 */
#include "USplash.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QThread>

QCursor CursoreHandLink()
{
    // Built on the first call only and returned to every later call; if the resource picture
    // cannot be loaded, the system pointing hand is used, so the result is never an empty cursor.
    static const QCursor mano = [] {
        const QPixmap figura(QStringLiteral(":/main/handlink.png"));
        return figura.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(figura, 6, 0);
    }();
    return mano;
}

TfrmSplash::TfrmSplash(int attesaMs, int anno, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_attesaMs(attesaMs)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(321, 240);
    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setGeometry(0, 0, 321, 240);
    imgSplash->setPixmap(QPixmap(QStringLiteral(":/main/splash.png")));

    Label12 = new QLabel(this);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setGeometry(209, 65, 21, 6);
    QFont minuscolo(QStringLiteral("Liberation Sans"));
    minuscolo.setPixelSize(6);
    minuscolo.setBold(true);
    Label12->setFont(minuscolo);
    QPalette verde = Label12->palette();
    verde.setColor(QPalette::WindowText, QColor(0, 128, 0));
    Label12->setPalette(verde);
    // A year of 0 or less means the year of the system clock today.
    Label12->setText(QString::number(anno > 0 ? anno : QDate::currentDate().year()));

    lblCaricamento = new QLabel(QStringLiteral("...Loading"), this);
    lblCaricamento->setObjectName(QStringLiteral("lblCaricamento"));
    lblCaricamento->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont arial(QStringLiteral("Liberation Sans"));
    arial.setPixelSize(11);
    lblCaricamento->setFont(arial);
    // The label is as wide as its text and starts at (266, 74), below the card miniature.
    lblCaricamento->setGeometry(266, 74, lblCaricamento->sizeHint().width(), 14);
    QPalette blu = lblCaricamento->palette();
    blu.setColor(QPalette::WindowText, Qt::blue);
    lblCaricamento->setPalette(blu);

    // rect() already has the fixed 321×240 size here, so the screen centre minus the window centre
    // gives the top-left corner.
    if (const QScreen *schermo = QGuiApplication::primaryScreen())
        move(schermo->availableGeometry().center() - rect().center());

    // The hand cursor is the screen's cursor until the main window first becomes active.
    QApplication::setOverrideCursor(CursoreHandLink());
}

void TfrmSplash::MostraEAttendi()
{
    show();
    raise();
    // The first pass delivers the show and expose events, repaint() paints at once and the second
    // pass flushes it, so the picture is on screen before the sleep freezes the thread.
    QCoreApplication::processEvents();
    repaint();
    QCoreApplication::processEvents();
    if (m_attesaMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_attesaMs));
}
