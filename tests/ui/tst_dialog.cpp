// The message dialog and the helpers of the message channels.

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "UDialog.h"
#include "modale_di_prova.h"

namespace {

// The object names of the six picture labels inside the dialog; ImmaginiVisibili reports them in
// this order, and leImmaginiSonoDiverse expects exactly six different pixmaps from them.
const char *const Immagini[] = {"imgWarning", "imgInformation", "imgConfirmation",
                                "imgError",   "imgAllegro",     "imgTriste"};

// The names of the pictures that are visible inside the dialog.
QStringList ImmaginiVisibili(const TfrmMsgDlg &finestra)
{
    QStringList visibili;
    for (const char *nome : Immagini) {
        // A label missing under this name is skipped, not reported, so a renamed label simply
        // drops out of the returned list.
        auto *immagine = finestra.findChild<QLabel *>(QString::fromLatin1(nome));
        // isHidden is used rather than isVisible because the dialog is never shown here, so
        // isVisible would be false for every child; isHidden tells only whether the label itself
        // was hidden.
        if (immagine && !immagine->isHidden())
            visibili << QString::fromLatin1(nome);
    }
    return visibili;
}

// The first row and column of the label's rendering that hold any ink.
QPoint PrimoInchiostro(QLabel *etichetta)
{
    const QImage immagine = etichetta->grab().toImage();
    // The bottom-right pixel is taken as the background colour, so any text reaching that corner
    // would be missed as ink.
    const QRgb fondo = immagine.pixel(immagine.width() - 1, immagine.height() - 1);
    // riga stays -1 until ink is found and colonna starts past the last column, so a label with no
    // ink returns (width, -1).
    int riga = -1;
    int colonna = immagine.width();
    for (int y = 0; y < immagine.height(); ++y)
        for (int x = 0; x < immagine.width(); ++x)
            if (immagine.pixel(x, y) != fondo) {
                // The scan is row by row from the top, so the first ink pixel met fixes the row.
                if (riga < 0)
                    riga = y;
                // The column is the minimum over every row, not just the first inked one, so an
                // indented line is measured against the whole text.
                colonna = qMin(colonna, x);
            }
    return QPoint(colonna, riga);
}

} // namespace

class TestDialog : public QObject
{
    Q_OBJECT

private slots:
    void ogniTipoHaLaSuaImmagine_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("immagine");
        QTest::newRow("Warning") << "Warning"
                                 << "imgWarning";
        QTest::newRow("Question") << "Question"
                                  << "imgConfirmation";
        QTest::newRow("Info") << "Info"
                              << "imgInformation";
        QTest::newRow("Error") << "Error"
                               << "imgError";
        QTest::newRow("Allegro") << "Allegro"
                                 << "imgAllegro";
        QTest::newRow("Triste") << "Triste"
                                << "imgTriste";
    }

    // Runs once per row of ogniTipoHaLaSuaImmagine_data, which the test framework calls first to
    // build the table; each row gives the type string passed to Prepara and the name of the single
    // picture label that must end up visible.
    void ogniTipoHaLaSuaImmagine()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, immagine);
        TfrmMsgDlg finestra;
        finestra.Prepara(QStringLiteral("Velmora - Avviso"), QStringLiteral("testo"), tipo);
        QCOMPARE(ImmaginiVisibili(finestra), QStringList{immagine});
        QCOMPARE(finestra.TipoMostrato(), tipo);
        auto *visibile = finestra.findChild<QLabel *>(immagine);
        // Every type must put its picture at the same spot and size, so switching the type never
        // moves the layout around the message.
        QCOMPARE(visibile->pos(), QPoint(5, 18));
        QCOMPARE(visibile->pixmap().size(), QSize(32, 32));
        QCOMPARE(finestra.windowTitle(), QStringLiteral("Velmora - Avviso"));
    }

    // Raw pixel bytes of each label's pixmap go into a set, so two labels sharing a picture would
    // leave fewer than six entries; no Prepara is needed, since the pixmaps are checked straight
    // after construction.
    void leImmaginiSonoDiverse()
    {
        TfrmMsgDlg finestra;
        QSet<QByteArray> viste;
        for (const char *nome : Immagini) {
            const QImage immagine =
                finestra.findChild<QLabel *>(QString::fromLatin1(nome))->pixmap().toImage();
            QVERIFY2(!immagine.isNull(), nome);
            viste.insert(QByteArray(reinterpret_cast<const char *>(immagine.constBits()),
                                    immagine.sizeInBytes()));
        }
        QCOMPARE(viste.size(), 6);
    }

    void allInizioSiVedeLAvviso()
    {
        TfrmMsgDlg finestra;
        // Before any Prepara the dialog already shows the warning picture alone.
        QCOMPARE(ImmaginiVisibili(finestra), QStringList{QStringLiteral("imgWarning")});
    }

    void dueChiamateDiSeguito()
    {
        TfrmMsgDlg finestra;
        finestra.Prepara(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Info"));
        QCOMPARE(ImmaginiVisibili(finestra), QStringList{QStringLiteral("imgInformation")});
        // The second call must hide the picture shown by the first, so exactly one stays visible.
        finestra.Prepara(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Triste"));
        QCOMPARE(ImmaginiVisibili(finestra), QStringList{QStringLiteral("imgTriste")});
    }

    void tipoConfrontatoEsattamente()
    {
        TfrmMsgDlg finestra;
        // The type match is case sensitive: "info" matches no row, so no picture is shown and
        // TipoMostrato returns an empty string.
        finestra.Prepara(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("info"));
        QCOMPARE(ImmaginiVisibili(finestra), QStringList());
        QCOMPARE(finestra.TipoMostrato(), QString());
    }

    void eCommercialeMostrataComeTale()
    {
        TfrmMsgDlg finestra;
        // A fixed size gives lblMessage a known size, which the reference label copies along with
        // font, palette, wrapping and alignment, so any pixel difference comes from the text
        // alone.
        finestra.resize(386, 149);
        finestra.Prepara(QStringLiteral("t"), QStringLiteral("Rossi & Bianchi"),
                         QStringLiteral("Info"));
        QCOMPARE(finestra.lblMessage->text(), QStringLiteral("Rossi && Bianchi"));

        // The dialog shows the same pixels as a label that never reads accelerators.
        QLabel riferimento;
        riferimento.setFont(finestra.lblMessage->font());
        riferimento.setPalette(finestra.lblMessage->palette());
        riferimento.setWordWrap(true);
        riferimento.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        riferimento.setTextFormat(Qt::PlainText);
        riferimento.resize(finestra.lblMessage->size());
        riferimento.setText(QStringLiteral("Rossi & Bianchi"));
        const auto immagine = [](QLabel *etichetta) {
            // Both grabs are converted to one format so that only the pixels, not the image
            // format, are compared.
            return etichetta->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        QCOMPARE(immagine(finestra.lblMessage), immagine(&riferimento));

        // A single "&" would be read as an accelerator mark and look different.
        finestra.lblMessage->setText(QStringLiteral("Rossi & Bianchi"));
        // The second check proves the first one can fail: with a single "&" the label draws
        // something else than the plain-text reference.
        QVERIFY(immagine(finestra.lblMessage) != immagine(&riferimento));
    }

    void testoLungoVaACapoETagliato()
    {
        TfrmMsgDlg finestra;
        QString lungo;
        // Sixty words "parola0 " to "parola59 " make a text many lines long at the label's width.
        for (int i = 0; i < 60; ++i)
            lungo += QStringLiteral("parola%1 ").arg(i);
        finestra.Prepara(QStringLiteral("t"), lungo, QStringLiteral("Info"));
        QVERIFY(finestra.lblMessage->wordWrap());
        // The label keeps its fixed rectangle and the dialog its 386 by 149 size, so a long
        // message does not grow the window; heightForWidth above 103 shows the wrapped text needs
        // more room than it gets.
        QCOMPARE(finestra.lblMessage->geometry(), QRect(39, 8, 342, 103));
        QVERIFY(finestra.lblMessage->heightForWidth(342) > 103); // the rest is cut off
        QCOMPARE(finestra.size(), QSize(386, 149));
        // It wraps: the first line is far narrower than the whole text.
        QVERIFY(finestra.lblMessage->fontMetrics().horizontalAdvance(lungo) > 342 * 5);
    }

    void righeVuoteERientriIniziali()
    {
        TfrmMsgDlg finestra;
        // Two leading newlines and five leading spaces must survive Prepara untrimmed; the ink
        // checks allow one space of slack for font bearings.
        const QString testo = QStringLiteral("\n\n     Il colore bianco non è consentito.");
        finestra.Prepara(QStringLiteral("Velmora - Avviso"), testo, QStringLiteral("Triste"));
        QCOMPARE(finestra.lblMessage->text(), testo);
        const QPoint inchiostro = PrimoInchiostro(finestra.lblMessage);
        const QFontMetrics metrica = finestra.lblMessage->fontMetrics();
        QVERIFY2(inchiostro.y() >= 2 * metrica.lineSpacing(), "two empty lines first");
        QVERIFY2(inchiostro.x() >= 4 * metrica.horizontalAdvance(QLatin1Char(' ')), "indented");
    }

    void mostraMessaggioModaleSiChiudeConOk()
    {
        QString titoloVisto;
        QString testoVisto;
        QString tipoVisto;
        bool chiusa = false;
        // The callback inspects the dialog that MostraMessaggio opens and presses Return on it;
        // chiusa records whether that closed it, and stays false if the callback never ran.
        RispondiAlModale<TfrmMsgDlg>([&](TfrmMsgDlg &finestra) {
            titoloVisto = finestra.windowTitle();
            testoVisto = finestra.lblMessage->text();
            tipoVisto = finestra.TipoMostrato();
            QTest::keyClick(&finestra, Qt::Key_Return);
            chiusa = finestra.isHidden();
        });
        MostraMessaggio(QStringLiteral("Velmora - Attenzione"), QStringLiteral("A & B"),
                        QStringLiteral("Allegro"));
        QVERIFY(chiusa);
        QCOMPARE(titoloVisto, QStringLiteral("Velmora - Attenzione"));
        // MostraMessaggio doubles the "&" on its way to the label, like Prepara.
        QCOMPARE(testoVisto, QStringLiteral("A && B"));
        QCOMPARE(tipoVisto, QStringLiteral("Allegro"));
    }

    void registroRispondeAiTreCanali()
    {
        // As the test expects, the No given to Rispondi answers only the next MostraMessageBox,
        // and the one after that falls back to the Yes given at construction; MostraMessaggio
        // itself returns nothing.
        RegistroMessaggi registro(QMessageBox::Yes);
        MostraMessaggio(QStringLiteral("Velmora - Avviso"), QStringLiteral("x & y"),
                        QStringLiteral("Triste"));
        registro.Rispondi(QMessageBox::No);
        QCOMPARE(
            MostraMessageBox(nullptr, QMessageBox::Question, QStringLiteral("Velmora - Archivio"),
                             QStringLiteral("Cancellare?"), QMessageBox::Yes | QMessageBox::No),
            QMessageBox::No);
        QCOMPARE(MostraMessageBox(nullptr, QMessageBox::Information, QStringLiteral("Velmora"),
                                  QStringLiteral("Fatto")),
                 QMessageBox::Yes);
        // Entries are kept in call order, each tagged with its channel, and the text is stored as
        // given, with its single "&".
        QCOMPARE(registro.messaggi.size(), 3);
        QCOMPARE(registro.messaggi[0].canale, CanaleMessaggio::Messaggio);
        QCOMPARE(registro.messaggi[0].testo, QStringLiteral("x & y"));
        QCOMPARE(registro.messaggi[0].tipo, QStringLiteral("Triste"));
        QCOMPARE(registro.messaggi[1].canale, CanaleMessaggio::Standard);
        QCOMPARE(registro.messaggi[1].icona, QMessageBox::Question);
        QCOMPARE(registro.messaggi[1].titolo, QStringLiteral("Velmora - Archivio"));
        QCOMPARE(registro.messaggi[1].pulsanti, QMessageBox::Yes | QMessageBox::No);
    }

    // While the inner registry lives it takes the messages; once it is destroyed the outer one
    // receives them again, so the outer sees only the second message.
    void registriAnnidatiRipristinano()
    {
        RegistroMessaggi esterno;
        {
            RegistroMessaggi interno;
            MostraMessaggio(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("Info"));
            QCOMPARE(interno.messaggi.size(), 1);
        }
        MostraMessaggio(QStringLiteral("a"), QStringLiteral("2"), QStringLiteral("Info"));
        QCOMPARE(esterno.messaggi.size(), 1);
        QCOMPARE(esterno.messaggi[0].testo, QStringLiteral("2"));
    }

    void messageBoxVeraInItaliano()
    {
        QStringList pulsanti;
        QString titolo;
        QString testo;
        RispondiAlModale<QMessageBox>([&](QMessageBox &box) {
            titolo = box.windowTitle();
            testo = box.text();
            // QCOMPARE inside the callback only returns from the lambda on failure, so a wrong
            // icon still lets the box stay open until the test times out.
            QCOMPARE(box.icon(), QMessageBox::Question);
            for (QAbstractButton *b : box.buttons())
                pulsanti << b->text();
            // Clicking No must give No even though Yes was passed as the default button.
            box.button(QMessageBox::No)->click();
        });
        const auto esito =
            MostraMessageBox(nullptr, QMessageBox::Question, QStringLiteral("Velmora - Archivio"),
                             QStringLiteral("Cancellare <b>Rossi</b>?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        QCOMPARE(esito, QMessageBox::No);
        QCOMPARE(titolo, QStringLiteral("Velmora - Archivio"));
        QCOMPARE(testo, QStringLiteral("Cancellare <b>Rossi</b>?"));
        // Sorting makes the check independent of the order buttons() returns; the Italian texts
        // carry "&" accelerator marks.
        pulsanti.sort();
        QCOMPARE(pulsanti, (QStringList{QStringLiteral("&No"), QStringLiteral("&Sì")}));
    }
};

// QTEST_MAIN creates the application and runs every private slot in turn, feeding rows from each
// _data slot to its test.
QTEST_MAIN(TestDialog)
#include "tst_dialog.moc"
