// The running program and its desktop entry name each other: the entry's file name is the
// application's desktop file name, and the entry's StartupWMClass is the class of its windows.

#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QtTest>

#include "Desktop.h"

class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void programmaEVoceSiRiconoscono()
    {
        ImpostaIdentitaDesktop();
        QCOMPARE(QGuiApplication::desktopFileName(), QLatin1String(IdDesktop));
        // On X11 the class of every window is the application's name.
        QCOMPARE(QCoreApplication::applicationName(), QLatin1String(ClasseFinestre));

        const QString voce = QStringLiteral(VELMORA_SOURCE_DIR "/packaging/") +
                             QLatin1String(IdDesktop) + QStringLiteral(".desktop");
        QVERIFY2(QFile::exists(voce), qPrintable(voce));
        QSettings desktop(voce, QSettings::IniFormat);
        desktop.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(desktop.value(QStringLiteral("StartupWMClass")).toString(),
                 QLatin1String(ClasseFinestre));
        QCOMPARE(desktop.value(QStringLiteral("Icon")).toString(), QLatin1String(IdDesktop));
        QCOMPARE(desktop.value(QStringLiteral("Exec")).toString().section(QLatin1Char(' '), 0, 0),
                 QStringLiteral("velmora"));
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
