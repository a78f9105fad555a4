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
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "Cifrario.h"
#include "FileDati.h"
#include "Impostazioni.h"
#include "SceltaFile.h"
#include "UInpBox.h"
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

// One history record: successor name (34), province (2) and place code (4), line end.
inline std::string RecordStoricoDiProva(std::string_view nome = {}, std::string_view provincia = {},
                                        std::string_view sigla = {})
{
    std::string r(nome);
    r.resize(34, ' ');
    r += std::string(provincia).append(2 - provincia.size(), ' ');
    r += std::string(sigla).append(4 - sigla.size(), ' ');
    r += "\r\n";
    return r;
}

// The history of the fixture table: ROMA VECCHIA (row 4, flagged "O") became ROMA, H501.
inline std::string StoriaDiProva()
{
    std::string storico;
    for (int riga = 0; riga < 7; ++riga)
        storico += riga == 4 ? RecordStoricoDiProva("ROMA", "RM", "H501") : RecordStoricoDiProva();
    return storico;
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

// Fills the compute-mode fields as a user would, letter by letter.
inline void DigitaDati(TfrmMain &w, const QString &cognome, const QString &nome,
                       const QString &sesso, const QString &luogo, const QString &data)
{
    Digita(Controllo<QLineEdit>(&w, "edtCognome"), cognome);
    Digita(Controllo<QLineEdit>(&w, "edtNome"), nome);
    Digita(Controllo<QLineEdit>(&w, "edtLuogoDiNascita"), luogo);
    Digita(Controllo<QLineEdit>(&w, "edtSesso"), sesso);
    Digita(Controllo<QLineEdit>(&w, "edmDataNascita"), data);
}

// Computes the code of ROSSI MARIO, born in ROMA on 01/01/1980, from the typed fields.
inline void CalcolaRossi(TfrmMain &w)
{
    DigitaDati(w, "ROSSI", "MARIO", "M", "ROMA", "01011980");
    Controllo<QPushButton>(&w, "btnCalcola")->click();
}

// An answer to every input box: `ok` and `valore` as if typed and confirmed; what the box
// was asked goes to `chiesto` when given.
inline RispostaInpBox RispostaFissa(bool ok, const QString &valore, DatiInpBox *chiesto = nullptr)
{
    return [=](const DatiInpBox &dati) {
        if (chiesto)
            *chiesto = dati;
        DatiInpBox risposta = dati;
        risposta.ok = ok;
        risposta.valore = valore;
        return risposta;
    };
}

// Runs an export command of the main window (`comando`: its menu item), answering its save
// dialog with `file`; returns what the dialog was asked.
inline RichiestaFile EsportaIn(TfrmMain &w, const char *comando, const QString &file)
{
    RichiestaFile chiesto;
    ImpostaRispostaFile([&](const RichiestaFile &richiesta) {
        chiesto = richiesta;
        return file;
    });
    Controllo<QAction>(&w, comando)->trigger();
    ImpostaRispostaFile({});
    return chiesto;
}

// Runs the print command, confirming `percentuale` in its input box.
inline void StampaAl(TfrmMain &w, int percentuale)
{
    ImpostaRispostaInpBox(RispostaFissa(true, QString::number(percentuale)));
    Controllo<QAction>(&w, "mnuStampaCF")->trigger();
    ImpostaRispostaInpBox({});
}
