#pragma once

// A print system of the test's own: a cupsd started on a configuration in a temporary folder,
// listening only on a socket in that folder, which this process's CUPS client (and so Qt's
// CUPS plugin) reaches through CUPS_SERVER. Its queues are cups-pdf queues that write their PDF
// files into the same folder. Nothing outlives the object: the daemon is stopped (and dies
// with the test process if that ends first) and the per-queue cups-pdf settings are removed.
//
// cups-pdf runs only as root (its backend is not executable by anybody else), so the print
// system is there only for a test run as root; Mancante() says why it is not.

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include "pdf_di_prova.h"

class CupsDiProva
{
public:
    // Why no print system can be started here; empty when it can.
    static QString Mancante()
    {
        if (geteuid() != 0)
            return QStringLiteral("cups-pdf prints only for a test run as root");
        if (const QString pdf = StrumentiPdfMancanti(); !pdf.isEmpty())
            return pdf;
        for (const char *programma : {"lpadmin", "lpstat"})
            if (QStandardPaths::findExecutable(QLatin1String(programma)).isEmpty())
                return QStringLiteral("%1 is missing").arg(QLatin1String(programma));
        for (const char *file : {Demone, Backend, Ppd})
            if (!QFileInfo::exists(QLatin1String(file)))
                return QStringLiteral("%1 is missing").arg(QLatin1String(file));
        // An enforced AppArmor profile keeps cupsd and cups-pdf to the system's own folders.
        QFile profili(QStringLiteral("/sys/kernel/security/apparmor/profiles"));
        if (profili.open(QIODevice::ReadOnly)) {
            const QByteArray elenco = profili.readAll();
            for (const char *programma : {Demone, Backend})
                if (elenco.contains(QByteArray(programma) + " (enforce)"))
                    return QStringLiteral("AppArmor confines %1").arg(QLatin1String(programma));
        }
        return {};
    }

    // Starts the daemon with no queue; Errore() tells whether it runs.
    CupsDiProva()
    {
        RimuoviImpostazioniOrfane();
        // The filters run as the daemon's user "lp" and read the spooled files.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup |
                                                QFile::ReadOther | QFile::ExeOther);
        QDir radice(m_dir.path());
        for (const char *sotto : {"etc", "spool/tmp", "cache", "state", "log"})
            radice.mkpath(QLatin1String(sotto));
        const QString t = m_dir.path();
        Scrivi(radice.filePath(QStringLiteral("etc/cups-files.conf")),
               QStringLiteral("User lp\nGroup lp\nSystemGroup root\nServerRoot %1/etc\n"
                              "RequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                              "StateDir %1/state\nServerBin /usr/lib/cups\n"
                              "DataDir /usr/share/cups\nErrorLog %1/log/error_log\n"
                              "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                              "Printcap %1/printcap\n")
                   .arg(t));
        Scrivi(radice.filePath(QStringLiteral("etc/cupsd.conf")),
               QStringLiteral("Listen %1\nLogLevel info\nBrowsing No\nDefaultAuthType None\n"
                              "WebInterface No\n<Location />\nOrder allow,deny\nAllow all\n"
                              "</Location>\n<Policy default>\n<Limit All>\nOrder deny,allow\n"
                              "</Limit>\n</Policy>\n")
                   .arg(Socket()));

        // This process and the tools it runs talk to this daemon alone; no destination
        // chosen by the environment.
        qputenv("CUPS_SERVER", Socket().toLocal8Bit());
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");

        m_demone.setProgram(QLatin1String(Demone));
        m_demone.setArguments({QStringLiteral("-f"), QStringLiteral("-c"),
                               radice.filePath(QStringLiteral("etc/cupsd.conf")),
                               QStringLiteral("-s"),
                               radice.filePath(QStringLiteral("etc/cups-files.conf"))});
        m_demone.setProcessChannelMode(QProcess::MergedChannels);
        // The daemon ends with the test process, even when the test crashes.
        m_demone.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_demone.start();
        if (!m_demone.waitForStarted(5000)) {
            m_errore = QStringLiteral("cupsd did not start: ") + m_demone.errorString();
            return;
        }
        const QDeadlineTimer scadenza(10000);
        while (!scadenza.hasExpired()) {
            if (m_demone.state() != QProcess::Running)
                break;
            if (Esegui(QStringLiteral("lpstat"), {QStringLiteral("-r")}).trimmed() ==
                QStringLiteral("scheduler is running"))
                return;
            QThread::msleep(100);
        }
        m_errore = QStringLiteral("cupsd is not answering:\n") +
                   QString::fromLocal8Bit(m_demone.readAll()) + Registro();
    }

    ~CupsDiProva()
    {
        if (m_demone.state() != QProcess::NotRunning) {
            m_demone.terminate();
            if (!m_demone.waitForFinished(5000)) {
                m_demone.kill();
                m_demone.waitForFinished(2000);
            }
        }
        for (const QString &coda : m_code)
            QFile::remove(ImpostazioniCupsPdf(coda));
        qunsetenv("CUPS_SERVER");
    }

    CupsDiProva(const CupsDiProva &) = delete;
    CupsDiProva &operator=(const CupsDiProva &) = delete;

    // Empty while the daemon runs.
    QString Errore() const { return m_errore; }

    // A queue name of this test process: `lettera` tells its queues apart.
    static QString NomeCoda(char lettera)
    {
        return QStringLiteral("VelmoraProva%1%2").arg(getpid()).arg(QLatin1Char(lettera));
    }

    // Adds a cups-pdf queue that writes into CartellaUscita(coda); `predefinita` makes it the
    // system's default destination. Returns the tools' complaint, empty when done.
    QString AggiungiCoda(const QString &coda, bool predefinita)
    {
        QDir().mkpath(CartellaUscita(coda));
        // cups-pdf reads the settings of a queue from a fixed folder of the system; these keep
        // every file it writes inside the temporary folder.
        const QString cartella = m_dir.path();
        Scrivi(ImpostazioniCupsPdf(coda),
               QStringLiteral("Out %1\nAnonDirName %1\nSpool %2/cups-pdf-spool\nLog %2/log\n"
                              "Grp root\nLabel 1\n")
                   .arg(CartellaUscita(coda), cartella));
        m_code.append(coda);
        QString errore;
        const QString uscita =
            Esegui(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), coda, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("cups-pdf:/") + coda, QStringLiteral("-P"), QLatin1String(Ppd)},
                   &errore);
        if (!errore.isEmpty())
            return errore + uscita;
        if (predefinita)
            Esegui(QStringLiteral("lpadmin"), {QStringLiteral("-d"), coda}, &errore);
        return errore;
    }

    QString CartellaUscita(const QString &coda) const
    {
        return QDir(m_dir.path()).filePath(QStringLiteral("pdf/") + coda);
    }

    // Waits until the queue has no job left and `quanti` PDF files are in its folder (at most
    // `ms` milliseconds) and returns the files, oldest first.
    QStringList AttendiPdf(const QString &coda, int quanti, int ms = 30000) const
    {
        const QDeadlineTimer scadenza(ms);
        QStringList pdf;
        do {
            pdf =
                QDir(CartellaUscita(coda))
                    .entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed);
            if (pdf.size() >= quanti &&
                Esegui(QStringLiteral("lpstat"), {QStringLiteral("-o"), coda}).trimmed().isEmpty())
                break;
            QThread::msleep(100);
        } while (!scadenza.hasExpired());
        for (QString &nome : pdf)
            nome = QDir(CartellaUscita(coda)).filePath(nome);
        return pdf;
    }

    // The daemon's error log, for the message of a failed test.
    QString Registro() const
    {
        QFile file(QDir(m_dir.path()).filePath(QStringLiteral("log/error_log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    static constexpr const char *Demone = "/usr/sbin/cupsd";
    static constexpr const char *Backend = "/usr/lib/cups/backend/cups-pdf";
    static constexpr const char *Ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
    static constexpr const char *CartellaCupsPdf = "/etc/cups";

    QString Socket() const { return QDir(m_dir.path()).filePath(QStringLiteral("cups.sock")); }

    static QString ImpostazioniCupsPdf(const QString &coda)
    {
        return QStringLiteral("%1/cups-pdf-%2.conf").arg(QLatin1String(CartellaCupsPdf), coda);
    }

    // The settings of queues of test processes that ended without removing them.
    static void RimuoviImpostazioniOrfane()
    {
        const QDir cartella{QLatin1String(CartellaCupsPdf)};
        for (const QString &nome :
             cartella.entryList({QStringLiteral("cups-pdf-VelmoraProva*.conf")}, QDir::Files)) {
            QString pid = nome.mid(QStringLiteral("cups-pdf-VelmoraProva").size());
            pid.chop(QStringLiteral("A.conf").size());
            bool numero = false;
            const int processo = pid.toInt(&numero);
            if (numero && kill(processo, 0) != 0)
                QFile::remove(cartella.filePath(nome));
        }
    }

    static void Scrivi(const QString &percorso, const QString &testo)
    {
        QFile file(percorso);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(testo.toLocal8Bit());
    }

    QTemporaryDir m_dir;
    QProcess m_demone;
    QStringList m_code;
    QString m_errore;
};
