// The correspondence dialog, driven as a user drives it: a code checked in the main window,
// Verifica corrispondenza... from the menu, the person typed in the dialog's fields (the place
// completed letter by letter), Verifica, and the answer read field by field.

#include <memory>
#include <string>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "Calcolo.h"
#include "Omocodia.h"
#include "TCampo.h"
#include "UCorrispondenza.h"
#include "UDialog.h"
#include "modale_di_prova.h"
#include "tst_main_ambiente.h"

namespace {

// The history record of every row of the fixture table: ROMA VECCHIA (row 4, flag "O")
// became ROMA, code H501; the other rows have none.
std::string StoricoDiProva()
{
    std::string file;
    for (int riga = 0; riga < 7; ++riga) {
        std::string record(40, ' ');
        if (riga == 4) {
            record.replace(0, 4, "ROMA");
            record.replace(34, 6, "RMH501");
        }
        file += record + "\r\n";
    }
    return file;
}

struct DatiPersona
{
    QString cognome;
    QString nome;
    QString sesso;
    QString data; // digits only, as typed into the mask
    QString luogo;
};

const DatiPersona Bianchi{"bianchi", "lucia", "f", "02051990", "acciano"};
const DatiPersona Rossi{"rossi", "mario", "m", "01011980", "roma"};

QStringList Righe(const TfrmCorrispondenza &d)
{
    QStringList righe;
    for (int i = 0; i < d.lsbEsito->count(); ++i)
        righe << d.lsbEsito->item(i)->text();
    return righe;
}

void Digita(TfrmCorrispondenza &d, const DatiPersona &p)
{
    QTest::keyClicks(d.edtCognome, p.cognome);
    QTest::keyClicks(d.edtNome, p.nome);
    QTest::keyClicks(d.edtSesso, p.sesso);
    QTest::keyClicks(d.edmDataNascita, p.data);
    QTest::keyClicks(d.edtLuogoDiNascita, p.luogo);
}

} // namespace

class TestCorrispondenza : public QObject
{
    Q_OBJECT

    // Checks `codice` in the main window, opens the dialog from the menu and hands it to
    // `usa` while it is open; the dialog is closed afterwards.
    void ConDialogo(const QString &codice, std::function<void(TfrmCorrispondenza &)> usa)
    {
        TfrmMain &w = *m_w;
        Controllo<QAction>(&w, "mnuControllaCF")->trigger();
        QTest::keyClicks(Controllo<QLineEdit>(&w, "edmCodiceFiscale"), codice);
        Controllo<QPushButton>(&w, "btnControlla")->click();
        QVERIFY(Controllo<QAction>(&w, "mnuCorrispondenza")->isEnabled());
        // Any message is answered at once, so that a refusal never waits for a user.
        RegistroMessaggi registro;
        bool usato = false;
        RispondiAlModale<TfrmCorrispondenza>([&](TfrmCorrispondenza &d) {
            usa(d);
            usato = true;
            d.btnChiudi->click();
        });
        Controllo<QAction>(&w, "mnuCorrispondenza")->trigger();
        QVERIFY(usato);
    }

private slots:
    void init()
    {
        m_ambiente = std::make_unique<AmbienteDiProva>();
        m_ambiente->ScriviFileDati(FileStorico, StoricoDiProva(), RecordStorico);
        m_w = m_ambiente->Finestra();
    }
    void cleanup()
    {
        m_w.reset();
        m_ambiente.reset();
    }

    void OnlyAfterACheck()
    {
        TfrmMain &w = *m_w;
        QAction *comando = Controllo<QAction>(&w, "mnuCorrispondenza");
        QVERIFY(!comando->isEnabled()); // compute mode
        Controllo<QAction>(&w, "mnuControllaCF")->trigger();
        QVERIFY(!comando->isEnabled()); // check mode, nothing checked yet
        QTest::keyClicks(Controllo<QLineEdit>(&w, "edmCodiceFiscale"), "BNCLCU90E42A000X");
        Controllo<QPushButton>(&w, "btnControlla")->click();
        QCOMPARE(w.StatoCorrente(), TfrmMain::Stato::NonValido);
        QVERIFY(comando->isEnabled()); // an invalid code may be compared too
        Controllo<QAction>(&w, "mnuCalcolaCF")->trigger();
        QVERIFY(!comando->isEnabled());
    }

    void TheCodeOfThePersonCorresponds()
    {
        ConDialogo("BNCLCU90E42A000R", [](TfrmCorrispondenza &d) {
            QCOMPARE(d.lblCodice->text(), QStringLiteral("BNC LCU 90E42 A000R"));
            Digita(d, Bianchi);
            // The place is completed against the table as in compute mode.
            QCOMPARE(d.edtLuogoDiNascita->text(), QStringLiteral("ACCIANO"));
            QCOMPARE(d.edtProvincia->text(), QStringLiteral("AQ"));
            d.btnVerifica->click();
            QCOMPARE(Righe(d),
                     QStringList({"Il codice fiscale corrisponde alla persona indicata.",
                                  "Codice calcolato dai dati: BNC LCU 90E42 A000R", "",
                                  "Cognome: corrisponde (BNC).", "Nome: corrisponde (LCU).",
                                  "Data di nascita e sesso: corrisponde (90E42).",
                                  "Luogo di nascita: corrisponde (A000).",
                                  "Carattere di controllo: corrisponde (R)."}));
        });
    }

    void EachFieldThatDiffersIsNamed()
    {
        struct Caso
        {
            const char *nome;
            DatiPersona persona;
            const char *riga;
            int posizione;
        };
        const Caso casi[] = {
            {"surname",
             {"verdi", "lucia", "f", "02051990", "acciano"},
             "Cognome: NON corrisponde; dai dati risulta VRD, nel codice c'è BNC.",
             3},
            {"name",
             {"bianchi", "anna", "f", "02051990", "acciano"},
             "Nome: NON corrisponde; dai dati risulta NNA, nel codice c'è LCU.",
             4},
            {"sex",
             {"bianchi", "lucia", "m", "02051990", "acciano"},
             "Data di nascita e sesso: NON corrisponde; dai dati risulta 90E02, nel codice c'è "
             "90E42.",
             5},
            {"date",
             {"bianchi", "lucia", "f", "03051990", "acciano"},
             "Data di nascita e sesso: NON corrisponde; dai dati risulta 90E43, nel codice c'è "
             "90E42.",
             5},
            {"place",
             {"bianchi", "lucia", "f", "02051990", "milano"},
             "Luogo di nascita: NON corrisponde; dai dati risulta F205, nel codice c'è A000.",
             6},
        };
        for (const Caso &caso : casi) {
            ConDialogo("BNCLCU90E42A000R", [&](TfrmCorrispondenza &d) {
                Digita(d, caso.persona);
                d.btnVerifica->click();
                const QStringList righe = Righe(d);
                QVERIFY2(righe.size() > caso.posizione, caso.nome);
                QCOMPARE(righe[0], QStringLiteral(
                                       "Il codice fiscale NON corrisponde alla persona indicata."));
                QCOMPARE(righe[caso.posizione], QString::fromUtf8(caso.riga));
            });
        }
    }

    void DifferentiatedAndFormerCodesBelongToThePerson()
    {
        const QString variante =
            QString::fromStdString(VarianteOmocodia("RSSMRA80A01H502", 3)); // former code
        ConDialogo(variante, [](TfrmCorrispondenza &d) {
            Digita(d, Rossi);
            QCOMPARE(d.edtLuogoDiNascita->text(), QStringLiteral("ROMA"));
            d.btnVerifica->click();
            const QStringList righe = Righe(d);
            QCOMPARE(righe.value(0),
                     QStringLiteral("Il codice fiscale corrisponde alla persona indicata."));
            QVERIFY(righe.contains(QStringLiteral(
                "Il codice è differenziato (omocodia): le lettere al posto delle cifre sono "
                "ammesse.")));
            QVERIFY(righe.contains(QStringLiteral("Luogo di nascita: corrisponde; H5LN è una "
                                                  "sigla storica dello stesso comune (dai dati "
                                                  "risulta H501).")));
        });
    }

    void RefusalsAreShownAsByCalcola()
    {
        ConDialogo("RSSMRA80A01H501U", [](TfrmCorrispondenza &d) {
            RegistroMessaggi registro;
            Digita(d, {"rossi", "mario", "x", "01011980", "roma"});
            QVERIFY(d.edtSesso->text().isEmpty()); // the sex field keeps only M or F
            d.btnVerifica->click();
            QCOMPARE(d.lsbEsito->count(), 0);
            QCOMPARE(registro.messaggi.size(), 1);
            QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Eccezione);
            QCOMPARE(registro.messaggi[0].testo, QStringLiteral("Indicare il sesso"));
        });
        // A place typed only in part: the list is offered, and the next Verifica takes the
        // row the list stands on, as compute mode does.
        ConDialogo("BNCLCU90E42A000R", [](TfrmCorrispondenza &d) {
            RegistroMessaggi registro;
            Digita(d, {"bianchi", "lucia", "f", "02051990", "acc"});
            QCOMPARE(d.edtLuogoDiNascita->text(), QStringLiteral("ACC"));
            d.btnVerifica->click();
            QCOMPARE(registro.messaggi.size(), 1);
            QCOMPARE(registro.messaggi[0].testo,
                     QStringLiteral("Selezionare il Luogo di Nascita."));
            d.btnVerifica->click();
            QCOMPARE(registro.messaggi.size(), 1);
            QCOMPARE(d.lsbEsito->item(0)->text(),
                     QStringLiteral("Il codice fiscale corrisponde alla persona indicata."));
        });
    }

private:
    std::unique_ptr<AmbienteDiProva> m_ambiente;
    std::unique_ptr<TfrmMain> m_w;
};

QTEST_MAIN(TestCorrispondenza)
#include "tst_corrispondenza.moc"
