#pragma once

// The main window's own environment for a test: a temporary data directory holding a small
// municipality table (plain records, scrambled as the program stores them), a temporary
// banner directory and settings file, and a fixed clock.

#include <memory>
#include <string>
#include <string_view>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "Cifrario.h"
#include "FileDati.h"
#include "Impostazioni.h"
#include "UMain.h"

// One municipality record: name (34), province (2), place code (4), change flag, line end.
inline std::string RigaDiProva(std::string_view nome, std::string_view provincia,
                               std::string_view sigla, char flag = ' ')
{
    std::string r(nome);
    r.resize(34, ' ');
    r += provincia;
    r += sigla;
    r += flag;
    r += "\r\n";
    return r;
}

// The fixture table, in the file's order (names sorted).
inline std::string TabellaDiProva()
{
    return RigaDiProva("ABANO TERME", "PD", "A001") + RigaDiProva("ACCIANO", "AQ", "A000") +
           RigaDiProva("MILANO", "MI", "F205") + RigaDiProva("ROMA", "RM", "H501") +
           RigaDiProva("ROMA VECCHIA", "RM", "H502", 'O') + RigaDiProva("ROVIGO", "RO", "H620") +
           RigaDiProva("TORINO", "TO", "L219");
}

// The fixed moment of every test.
inline QDateTime AdessoDiProva()
{
    return QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
}

class AmbienteDiProva
{
public:
    // `comuni`: the plain municipality file; empty writes no file at all.
    explicit AmbienteDiProva(const std::string &comuni = TabellaDiProva())
    {
        QDir radice(m_dir.path());
        radice.mkpath(QStringLiteral("data"));
        const QString dati = radice.filePath(QStringLiteral("data"));
        if (!comuni.empty()) {
            ScriviFileDati(FileComuni, comuni, RecordComune);
            QFile aggregazioni(QDir(dati).filePath(QString::fromLatin1(FileAggregazioni.data())));
            if (aggregazioni.open(QIODevice::WriteOnly))
                aggregazioni.close();
        }
        ambiente.cartellaProgramma = m_dir.path();
        ambiente.cartellaDati = dati;
        ambiente.cartellaBanner = radice.filePath(QStringLiteral("Banners"));
        ambiente.fileImpostazioni = radice.filePath(QStringLiteral("impostazioni.ini"));
        ambiente.orologio = [] { return AdessoDiProva(); };
        ImpostaFileImpostazioni(ambiente.fileImpostazioni);
    }
    ~AmbienteDiProva() { ImpostaFileImpostazioni(QString()); }

    // A window on this environment, shown and active so that focus and typing work.
    std::unique_ptr<TfrmMain> Finestra()
    {
        auto finestra = std::make_unique<TfrmMain>(ambiente);
        finestra->show();
        QApplication::setActiveWindow(finestra.get());
        if (!QTest::qWaitForWindowActive(finestra.get()))
            qWarning("the main window did not become active");
        return finestra;
    }

    // Writes the data file `nome` from its plain records (each ending with CR LF), scrambled
    // as the program stores them.
    void ScriviFileDati(std::string_view nome, const std::string &chiaro, std::size_t record)
    {
        QDir radice(m_dir.path());
        const QString percorsoChiaro = radice.filePath(QStringLiteral("chiaro.txt"));
        QFile file(percorsoChiaro);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(chiaro.data(), static_cast<qint64>(chiaro.size()));
            file.close();
        }
        const QString destinazione =
            QDir(radice.filePath(QStringLiteral("data")))
                .filePath(QString::fromLatin1(nome.data(), static_cast<qsizetype>(nome.size())));
        ConvertiFile(percorsoChiaro.toStdString(), destinazione.toStdString(), record,
                     Direzione::Cripta);
        QFile::remove(percorsoChiaro);
    }

    AmbienteMain ambiente;

private:
    QTemporaryDir m_dir;
};

template <class T> T *Controllo(QWidget *finestra, const char *nome)
{
    T *trovato = finestra->findChild<T *>(QLatin1String(nome));
    if (!trovato)
        qFatal("control %s not found", nome);
    return trovato;
}

// Focus into a field (as a click or Tab would do), then type.
inline void Digita(QLineEdit *campo, const QString &testo)
{
    campo->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClicks(campo, testo);
}
