// The settings store over a temporary file, and the colour texts.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "Colori.h"
#include "Impostazioni.h"

// Each private slot runs between init and cleanup, which point the settings store at a file of
// that test's own, so no test sees another's values.
class TestImpostazioni : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole run. It is shared by every test function and removed when
    // the object is destroyed.
    QTemporaryDir m_cartella;
    QString m_file;

    // The raw value as another reader of the file sees it, under the full key.
    QVariant ValoreGrezzo(const QString &nome)
    {
        // Opens the file directly as INI, bypassing the store's own functions, so the test sees
        // what is really on disk under the full key path.
        QSettings grezzo(m_file, QSettings::IniFormat);
        return grezzo.value(QStringLiteral("SOFTWARE/Velmora/Settings/") + nome);
    }

private slots:
    void init()
    {
        QVERIFY(m_cartella.isValid());
        // The file is named after the test function. All data rows of one function share that
        // name, so the remove below makes every row start with no file.
        m_file = m_cartella.filePath(QStringLiteral("velmora-%1.ini")
                                         .arg(QString::fromLatin1(QTest::currentTestFunction())));
        QFile::remove(m_file);
        // The store must report back exactly the path it was given.
        ImpostaFileImpostazioni(m_file);
        QCOMPARE(FileImpostazioni(), m_file);
    }

    // An empty path puts the store back at its normal location, as postoNormaleDelloStore checks.
    void cleanup() { ImpostaFileImpostazioni(QString()); }

    void primoAvvioSenzaChiave()
    {
        // With no file, every name in the table reads as the empty text.
        for (const VoceImpostazione &voce : TabellaImpostazioni)
            QCOMPARE(LeggiImpostazione(QString::fromLatin1(voce.nome)), QString());
        QVERIFY(!QFile::exists(m_file)); // reading never creates the store

        // The defaults come from loading alone: colours clBlack and clBlue, empty texts, and no
        // message after copy.
        const ImpostazioniInMemoria imp = CaricaImpostazioni();
        QCOMPARE(imp.msgAfterCopy, QString());
        QCOMPARE(imp.cfColor, QStringLiteral("clBlack"));
        QCOMPARE(imp.altriDatiColor, QStringLiteral("clBlack"));
        QCOMPARE(imp.userText, QString());
        QCOMPARE(imp.userTextColor, QStringLiteral("clBlue"));
        QVERIFY(!imp.MessaggioDopoCopia());
        QCOMPARE(LeggiImpostazioneOPredefinita(Impostazione::PercPrint), QString());
        // The ShowBanners default must be something other than "0", even though nothing is stored.
        QVERIFY(LeggiImpostazioneOPredefinita(Impostazione::ShowBanners) != QStringLiteral("0"));
        QVERIFY(!QFile::exists(m_file)); // the defaults stay in memory
    }

    void valoriSottoLaChiaveConIlLoroNome_data()
    {
        QTest::addColumn<int>("quale");
        QTest::addColumn<QString>("nome");
        QTest::newRow("MsgAfterCopy") << int(Impostazione::MsgAfterCopy) << "MsgAfterCopy";
        QTest::newRow("CFColor") << int(Impostazione::CFColor) << "CFColor";
        QTest::newRow("AltriDatiColor") << int(Impostazione::AltriDatiColor) << "AltriDatiColor";
        QTest::newRow("UserText") << int(Impostazione::UserText) << "UserText";
        QTest::newRow("UserTextColor") << int(Impostazione::UserTextColor) << "UserTextColor";
        QTest::newRow("PercPrint") << int(Impostazione::PercPrint) << "PercPrint";
        QTest::newRow("ShowBanners") << int(Impostazione::ShowBanners) << "ShowBanners";
    }

    // One row for each named setting: it is written through the enum and read back both by name
    // and by a raw INI read.
    void valoriSottoLaChiaveConIlLoroNome()
    {
        QFETCH(int, quale);
        QFETCH(QString, nome);
        const QString testo = QStringLiteral("valore di ") + nome;
        ScriviImpostazione(Impostazione(quale), testo);
        QCOMPARE(ValoreGrezzo(nome).toString(), testo);
        QCOMPARE(LeggiImpostazione(nome), testo);
        // On disk at once, under the key's path.
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contenuto = file.readAll();
        // The first segment of the key becomes the INI group, and the rest is written with
        // backslashes, so the line reads Velmora\Settings\Name=value.
        QVERIFY(contenuto.startsWith("[SOFTWARE]\n"));
        QVERIFY(contenuto.contains("\nVelmora\\Settings\\" + nome.toLatin1() + "=" +
                                   testo.toLatin1() + "\n"));
        // The other values are still missing.
        for (const VoceImpostazione &voce : TabellaImpostazioni)
            if (QLatin1String(voce.nome) != nome)
                QVERIFY(!ValoreGrezzo(QString::fromLatin1(voce.nome)).isValid());
    }

    void testiRestanoUguali_data()
    {
        // Texts that INI syntax could alter: commas, quotes, leading blanks, '=', ';', '#',
        // brackets and backslashes, accents, the empty text, and 250 characters.
        QTest::addColumn<QString>("testo");
        QTest::newRow("percentuale") << "100%";
        QTest::newRow("virgole") << "Rossi, Bianchi, Verdi";
        QTest::newRow("virgolette") << "il \"nostro\" testo";
        QTest::newRow("blank iniziali") << "   rientrato";
        QTest::newRow("accenti") << "Perchè così è più città";
        QTest::newRow("separatori ini") << "a=b; c#d [e] \\f/g";
        QTest::newRow("vuoto") << "";
        QTest::newRow("un blank") << " ";
        QTest::newRow("lungo 250") << QString(250, QLatin1Char('W'));
        QTest::newRow("colore esadecimale") << "$00FEFFFF";
    }

    void testiRestanoUguali()
    {
        QFETCH(QString, testo);
        // Writing "prima" first makes the empty and blank rows overwrite an existing value rather
        // than simply leave the key unset.
        ScriviImpostazione(QStringLiteral("UserText"), QStringLiteral("prima"));
        ScriviImpostazione(QStringLiteral("UserText"), testo);
        QCOMPARE(LeggiImpostazione(Impostazione::UserText), testo);
        QCOMPARE(ValoreGrezzo(QStringLiteral("UserText")).toString(), testo);
    }

    void caricaLeggeLoStore()
    {
        ScriviImpostazione(Impostazione::MsgAfterCopy, QStringLiteral("True"));
        ScriviImpostazione(Impostazione::CFColor, QStringLiteral("clRed"));
        ScriviImpostazione(Impostazione::AltriDatiColor, QStringLiteral("$00FEFFFF"));
        ScriviImpostazione(Impostazione::UserText, QStringLiteral("Studio Rossi & C."));
        ScriviImpostazione(Impostazione::UserTextColor, QStringLiteral("clGreen"));
        // Loading returns every stored text unchanged, including a numeric colour and an
        // ampersand.
        const ImpostazioniInMemoria imp = CaricaImpostazioni();
        QVERIFY(imp.MessaggioDopoCopia());
        QCOMPARE(imp.cfColor, QStringLiteral("clRed"));
        QCOMPARE(imp.altriDatiColor, QStringLiteral("$00FEFFFF"));
        QCOMPARE(imp.userText, QStringLiteral("Studio Rossi & C."));
        QCOMPARE(imp.userTextColor, QStringLiteral("clGreen"));
    }

    void unaRicaricaSenzaChiaveTieneITestiInMemoria()
    {
        ImpostazioniInMemoria attuali;
        attuali.msgAfterCopy = QStringLiteral("True");
        attuali.cfColor = QStringLiteral("clRed");
        attuali.userText = QStringLiteral("Studio Rossi");
        // No key: the texts stay, the empty colours take their defaults.
        ImpostazioniInMemoria imp = CaricaImpostazioni(attuali);
        QVERIFY(!ChiaveImpostazioniPresente());
        QVERIFY(imp.MessaggioDopoCopia());
        QCOMPARE(imp.cfColor, QStringLiteral("clRed"));
        QCOMPARE(imp.altriDatiColor, QStringLiteral("clBlack"));
        QCOMPARE(imp.userText, QStringLiteral("Studio Rossi"));
        QCOMPARE(imp.userTextColor, QStringLiteral("clBlue"));
        QVERIFY(!QFile::exists(m_file));

        // With the key every value is read, a missing one as the empty text.
        ScriviImpostazione(Impostazione::AltriDatiColor, QStringLiteral("clGreen"));
        QVERIFY(ChiaveImpostazioniPresente());
        // Once the key exists, loading ignores the texts passed in. A value missing from the store
        // reads as empty, so msgAfterCopy is false and the empty cfColor becomes clBlack.
        imp = CaricaImpostazioni(attuali);
        QVERIFY(!imp.MessaggioDopoCopia());
        QCOMPARE(imp.cfColor, QStringLiteral("clBlack"));
        QCOMPARE(imp.altriDatiColor, QStringLiteral("clGreen"));
        QCOMPARE(imp.userText, QString());
    }

    void coloreVuotoNelloStoreDiventaPredefinito()
    {
        ScriviImpostazione(Impostazione::CFColor, QString());
        ScriviImpostazione(Impostazione::UserTextColor, QString());
        // An empty stored colour becomes its default only in the loaded values; the store itself
        // keeps the empty text.
        const ImpostazioniInMemoria imp = CaricaImpostazioni();
        QCOMPARE(imp.cfColor, QStringLiteral("clBlack"));
        QCOMPARE(imp.userTextColor, QStringLiteral("clBlue"));
        QCOMPARE(LeggiImpostazione(Impostazione::CFColor), QString()); // memory only
    }

    void messaggioDopoCopia_data()
    {
        // Only "true" in any letter case counts as set. "1", "yes", a leading blank and the empty
        // text do not, so nothing is trimmed.
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("impostato");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("TRUE") << "TRUE" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("tRuE") << "tRuE" << true;
        QTest::newRow("False") << "False" << false;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("blank e true") << " true" << false;
        QTest::newRow("vuoto") << "" << false;
    }

    void messaggioDopoCopia()
    {
        QFETCH(QString, testo);
        QFETCH(bool, impostato);
        ScriviImpostazione(Impostazione::MsgAfterCopy, testo);
        QCOMPARE(CaricaImpostazioni().MessaggioDopoCopia(), impostato);
    }

    void testoConVirgoleScrittoAMano()
    {
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written by hand, without the quotes QSettings would add, so the comma must not split the
        // value into a list.
        file.write("[SOFTWARE]\nVelmora\\Settings\\UserText=Rossi, Bianchi\n"
                   "Velmora\\Settings\\CFColor=clnavy\n");
        file.close();
        // Read back as one text. The lower-case "clnavy" still resolves to clNavy, 0x800000.
        QCOMPARE(LeggiImpostazione(Impostazione::UserText), QStringLiteral("Rossi, Bianchi"));
        QCOMPARE(
            ColoreImpostazione(Impostazione::CFColor, LeggiImpostazione(Impostazione::CFColor)),
            TColore(0x800000));
    }

    void storeNonScrivibileSollevaErrore()
    {
        // A regular file stands where the folder of the store should be.
        const QString ostacolo = m_cartella.filePath(QStringLiteral("ostacolo"));
        QFile file(ostacolo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The store's folder path runs through a regular file, so creating it must fail.
        ImpostaFileImpostazioni(ostacolo + QStringLiteral("/velmora.ini"));
        QVERIFY_THROWS_EXCEPTION(EErroreImpostazioni, ScriviImpostazione(Impostazione::PercPrint,
                                                                         QStringLiteral("100%")));
        // After the failed write, nothing may read back from the store.
        QCOMPARE(LeggiImpostazione(Impostazione::PercPrint), QString());
    }

    void storeNonScrivibileNominaIlFileEIlMotivo_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("file di sola lettura")
            << "sola" << QStringLiteral("accesso negato (file di sola lettura)");
        QTest::newRow("cartella al posto del file")
            << "cartella" << QStringLiteral("il percorso non indica un file");
        QTest::newRow("file sotto un file")
            << "sotto" << QStringLiteral("accesso negato alla cartella");
    }

    void storeNonScrivibileNominaIlFileEIlMotivo()
    {
        QFETCH(QString, caso);
        QFETCH(QString, motivo);
        // Three layouts, each unwritable for a different reason, and each must give its own reason
        // text after the file name.
        QString file = m_cartella.filePath(caso + QStringLiteral(".ini"));
        if (caso == QLatin1String("sola")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Velmora]\n");
            f.close();
            // Read-only for everyone: no write bit at all.
            QVERIFY(f.setPermissions(QFileDevice::ReadOwner));
        } else if (caso == QLatin1String("cartella")) {
            QVERIFY(QDir().mkpath(file));
        } else {
            // The file is left open for writing and its name is then used as a folder.
            QFile f(m_cartella.filePath(QStringLiteral("ostacolo")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            file = f.fileName() + QStringLiteral("/Velmora.ini");
        }
        ImpostaFileImpostazioni(file);
        try {
            ScriviImpostazione(Impostazione::PercPrint, QStringLiteral("100%"));
            QFAIL("no error");
        } catch (const EErroreImpostazioni &e) {
            // The whole message must match: the path in quotes, then the reason, then a full stop.
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Impossibile scrivere le impostazioni nel file \"%1\": %2.")
                         .arg(file, motivo));
        }
    }

    void postoNormaleDelloStore()
    {
        ImpostaFileImpostazioni(QString());
        // An empty path selects the normal location, which must end in the program's folder and
        // file name.
        QVERIFY(FileImpostazioni().endsWith(QStringLiteral("Velmora/Velmora.ini")));
    }

    // Whoever runs the program, the administrator included, writes a file of their own; the
    // machine-wide file, writable or not, is only read for the values the user's file lacks.
    void sempreIlFileDellUtente_data()
    {
        QTest::addColumn<QString>("macchina");
        QTest::newRow("cartelle da creare") << "etc/xdg/Velmora/Velmora.ini";
        QTest::newRow("file scrivibile") << "etc-scrivibile/Velmora.ini";
        QTest::newRow("cartella bloccata") << "etc-file/Velmora/Velmora.ini";
    }
    void sempreIlFileDellUtente()
    {
        QFETCH(QString, macchina);
        // The layouts the rows rely on: an existing, writable machine file, and a regular file
        // named etc-file that blocks any folder below it.
        QDir(m_cartella.path()).mkpath(QStringLiteral("etc-scrivibile"));
        QFile scrivibile(m_cartella.filePath(QStringLiteral("etc-scrivibile/Velmora.ini")));
        QVERIFY(scrivibile.open(QIODevice::WriteOnly));
        scrivibile.close();
        QFile ostacolo(m_cartella.filePath(QStringLiteral("etc-file")));
        QVERIFY(ostacolo.open(QIODevice::WriteOnly));
        ostacolo.close();

        const QString utente =
            m_cartella.filePath(QStringLiteral("home/.config/Velmora/Velmora.ini"));
        const QString fileMacchina = m_cartella.filePath(macchina);
        // In every layout the user's file is chosen for writing and the machine file only as the
        // fallback.
        const PostoImpostazioni posto = ScegliPostoImpostazioni(fileMacchina, utente);
        QCOMPARE(posto.file, utente);
        QCOMPARE(posto.ripiego, fileMacchina);

        ImpostaFileImpostazioni(posto.file, posto.ripiego);
        ScriviImpostazione(Impostazione::PercPrint, QStringLiteral("90%"));
        QCOMPARE(LeggiImpostazione(Impostazione::PercPrint), QStringLiteral("90%"));
        QVERIFY(QFileInfo::exists(utente));
        // The machine file is either not a file or still empty, so the write never reached it.
        QVERIFY(!QFileInfo(fileMacchina).isFile() || QFileInfo(fileMacchina).size() == 0);
    }

    // The settings file is created with access for its owner only; one left readable by
    // others by an earlier version is closed to them at the next write.
    void fileCreatoSoloPerIlProprietario_data()
    {
        QTest::addColumn<bool>("esistente");
        QTest::newRow("nuovo") << false;
        QTest::newRow("aperto a tutti") << true;
    }
    void fileCreatoSoloPerIlProprietario()
    {
        QFETCH(bool, esistente);
        // The folder "nuova" does not exist in the new case, so the store must create it as well.
        const QString file = m_cartella.filePath(QStringLiteral("nuova/Velmora.ini"));
        if (esistente) {
            QDir(m_cartella.path()).mkpath(QStringLiteral("nuova"));
            QFile vecchio(file);
            QVERIFY(vecchio.open(QIODevice::WriteOnly));
            vecchio.write("[SOFTWARE]\n");
            vecchio.close();
            // Owner read and write plus read for group and others: mode 0644, which the next write
            // must narrow.
            QVERIFY(vecchio.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                           QFile::ReadOther));
        }
        ImpostaFileImpostazioni(file);
        ScriviImpostazione(Impostazione::UserText, QStringLiteral("Studio Rossi"));
        ScriviImpostazione(Impostazione::CFColor, QStringLiteral("clNavy"));
        struct stat stato;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &stato), 0);
        // After either kind of start, only the owner may read and write: mode 0600.
        QCOMPARE(stato.st_mode & 0777, mode_t(0600));
        QCOMPARE(LeggiImpostazione(Impostazione::UserText), QStringLiteral("Studio Rossi"));
    }

    void fileUtenteLeggeIValoriDellaMacchina()
    {
        const QString macchina = m_cartella.filePath(QStringLiteral("macchina.ini"));
        const QString utente = m_cartella.filePath(QStringLiteral("utente.ini"));
        QFile::remove(macchina);
        QFile::remove(utente);
        // The machine file is filled first by pointing the store at it directly.
        ImpostaFileImpostazioni(macchina);
        ScriviImpostazione(Impostazione::PercPrint, QStringLiteral("80%"));
        ScriviImpostazione(Impostazione::CFColor, QStringLiteral("clNavy"));

        ImpostaFileImpostazioni(utente, macchina);
        // The user's file has no PercPrint, so the value comes from the fallback file.
        QCOMPARE(LeggiImpostazione(Impostazione::PercPrint), QStringLiteral("80%"));
        ScriviImpostazione(Impostazione::PercPrint, QStringLiteral("120%"));
        ScriviImpostazione(Impostazione::CFColor, QString());
        QCOMPARE(LeggiImpostazione(Impostazione::PercPrint), QStringLiteral("120%"));
        // An empty value in the user's file hides the machine's clNavy instead of falling through
        // to it; loading then turns the empty colour into clBlack.
        QCOMPARE(LeggiImpostazione(Impostazione::CFColor), QString()); // the user's own value
        QCOMPARE(CaricaImpostazioni().cfColor, QStringLiteral("clBlack"));

        // The machine-wide file is left as it was.
        ImpostaFileImpostazioni(macchina);
        // Writes through the user's file left the machine file's values untouched.
        QCOMPARE(LeggiImpostazione(Impostazione::PercPrint), QStringLiteral("80%"));
        QCOMPARE(LeggiImpostazione(Impostazione::CFColor), QStringLiteral("clNavy"));
    }

    // Colour texts.

    void nomiDeiColori_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<uint>("valore");
        // Colour values keep red in the low byte: clRed is 0x0000FF and clBlue is 0xFF0000. clNone
        // lies outside the 24-bit range.
        const struct
        {
            const char *nome;
            uint valore;
        } nominati[] = {
            {"clBlack", 0x000000}, {"clMaroon", 0x000080},  {"clGreen", 0x008000},
            {"clOlive", 0x008080}, {"clNavy", 0x800000},    {"clPurple", 0x800080},
            {"clTeal", 0x808000},  {"clGray", 0x808080},    {"clSilver", 0xC0C0C0},
            {"clRed", 0x0000FF},   {"clLime", 0x00FF00},    {"clYellow", 0x00FFFF},
            {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},
            {"clWhite", 0xFFFFFF}, {"clNone", 0x1FFFFFFF},
        };
        for (const auto &riga : nominati)
            QTest::newRow(riga.nome) << QString::fromLatin1(riga.nome) << riga.valore;
        const char *sistema[] = {
            "clScrollBar",    "clBackground",  "clActiveCaption", "clInactiveCaption",
            "clMenu",         "clWindow",      "clWindowFrame",   "clMenuText",
            "clWindowText",   "clCaptionText", "clActiveBorder",  "clInactiveBorder",
            "clAppWorkSpace", "clHighlight",   "clHighlightText", "clBtnFace",
            "clBtnShadow",    "clGrayText",    "clBtnText",       "clInactiveCaptionText",
            "clBtnHighlight", "cl3DDkShadow",  "cl3DLight",       "clInfoText",
            "clInfoBk"};
        // Each system colour is 0x80000000 plus its index among the 25 names. For example,
        // clBtnFace is index 15, giving 0x8000000F.
        for (uint i = 0; i < 25; ++i)
            QTest::newRow(sistema[i]) << QString::fromLatin1(sistema[i]) << (0x80000000u + i);
    }

    void nomiDeiColori()
    {
        QFETCH(QString, nome);
        QFETCH(uint, valore);
        QCOMPARE(TestoDaColore(valore), nome);
        // A name maps to its value both ways, and lookup ignores letter case.
        QCOMPARE(ColoreDaTesto(nome), std::optional<TColore>(valore));
        QCOMPARE(ColoreDaTesto(nome.toUpper()), std::optional<TColore>(valore));
        QCOMPARE(ColoreDaTesto(nome.toLower()), std::optional<TColore>(valore));
    }

    void testiNumerici_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<uint>("valore");
        QTest::addColumn<QString>("riscritto");
        // Text is either "$" with up to eight hex digits or a signed decimal. Writing back prefers
        // a name when one matches, otherwise "$" and eight upper-case hex digits; so "$80" gives
        // 0x80 and writes back as clMaroon.
        QTest::newRow("quasi bianco") << "$00FEFFFF" << 0xFEFFFFu << "$00FEFFFF";
        QTest::newRow("arancio") << "$00FF8000" << 0xFF8000u << "$00FF8000";
        QTest::newRow("cifre minuscole") << "$00fefffe" << 0xFEFFFEu << "$00FEFFFE";
        QTest::newRow("poche cifre") << "$80" << 0x80u << "clMaroon";
        QTest::newRow("esadecimale di un nome") << "$00FF0000" << 0xFF0000u << "clBlue";
        QTest::newRow("byte alto") << "$12345678" << 0x12345678u << "$12345678";
        QTest::newRow("decimale") << "16777215" << 0xFFFFFFu << "clWhite";
        QTest::newRow("decimale qualsiasi") << "1193046" << 0x123456u << "$00123456";
        QTest::newRow("decimale con segno") << "+255" << 0xFFu << "clRed";
        QTest::newRow("negativo") << "-1" << 0xFFFFFFFFu << "$FFFFFFFF";
        // Negative decimals wrap to 32 bits: 4294967296 - 2147483633 = 2147483663, which is
        // 0x8000000F, the value of clBtnFace.
        QTest::newRow("sistema in numero") << "-2147483633" << 0x8000000Fu << "clBtnFace";
        QTest::newRow("massimo") << "4294967295" << 0xFFFFFFFFu << "$FFFFFFFF";
    }

    void testiNumerici()
    {
        QFETCH(QString, testo);
        QFETCH(uint, valore);
        QFETCH(QString, riscritto);
        QCOMPARE(ColoreDaTesto(testo), std::optional<TColore>(valore));
        QCOMPARE(TestoDaColore(valore), riscritto);
    }

    void testiCheNonSonoColori_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::newRow("vuoto") << "";
        QTest::newRow("nome sconosciuto") << "clVerdino";
        QTest::newRow("nome con blank") << " clBlue";
        QTest::newRow("solo dollaro") << "$";
        // Rejected: nine hex digits, a value one above 32 bits, a leading blank, trailing letters,
        // a bare sign or "$", and the 0x prefix.
        QTest::newRow("nove cifre") << "$123456789";
        QTest::newRow("cifra non esadecimale") << "$00GG0000";
        QTest::newRow("lettere dopo cifre") << "12a";
        QTest::newRow("oltre 32 bit") << "4294967296";
        QTest::newRow("solo segno") << "-";
        QTest::newRow("prefisso 0x") << "0xFF";
    }

    void testiCheNonSonoColori()
    {
        QFETCH(QString, testo);
        QCOMPARE(ColoreDaTesto(testo), std::nullopt);
    }

    void coloreIllegibileTornaAlPredefinito()
    {
        // Unreadable colour texts stay stored as written; it is ColoreImpostazione that falls back
        // to each setting's default.
        ScriviImpostazione(Impostazione::CFColor, QStringLiteral("verde bottiglia"));
        ScriviImpostazione(Impostazione::UserTextColor, QStringLiteral("$XYZ"));
        const ImpostazioniInMemoria imp = CaricaImpostazioni();
        QCOMPARE(ColoreImpostazione(Impostazione::CFColor, imp.cfColor), clBlack);
        QCOMPARE(ColoreImpostazione(Impostazione::AltriDatiColor, imp.altriDatiColor), clBlack);
        QCOMPARE(ColoreImpostazione(Impostazione::UserTextColor, imp.userTextColor), clBlue);
        // A name in the wrong letter case is still read, not replaced by the default.
        QCOMPARE(ColoreImpostazione(Impostazione::UserTextColor, QStringLiteral("clred")),
                 TColore(0x0000FF));
    }

    void coloriQt()
    {
        QCOMPARE(QColorDaColore(clBlue), QColor(0, 0, 255));
        // The low byte becomes red: 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF, and the
        // reverse conversion gives the same value back.
        QCOMPARE(QColorDaColore(0x00FF8000), QColor(0x00, 0x80, 0xFF));
        QCOMPARE(ColoreDaQColor(QColor(0x00, 0x80, 0xFF)), TColore(0xFF8000));
        // Choosing blue in the colour chooser stores the name, not a number.
        QCOMPARE(TestoDaColore(ColoreDaQColor(QColor(Qt::blue))), QStringLiteral("clBlue"));
        QCOMPARE(TestoDaColore(ColoreDaQColor(QColor(0xFF, 0xFF, 0xFE))),
                 QStringLiteral("$00FEFFFF"));
        // clNone becomes fully transparent, and a system colour takes the application palette's
        // colour; index 15 is the button colour.
        QCOMPARE(QColorDaColore(clNone).alpha(), 0);
        QCOMPARE(QColorDaColore(BaseColoriDiSistema + 15),
                 QGuiApplication::palette().color(QPalette::Button));
    }
};

// Supplies main, which runs every private slot of the class, each with init before it and cleanup
// after.
QTEST_MAIN(TestImpostazioni)
#include "tst_impostazioni.moc"
