// The card drawing: blanking, positions, colours and the user-text band.

#include <QtTest>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "Tesserino.h"
#include "tesserino_di_prova.h"

// Declaring the metatype lets DatiTesserino be a column type in the data tables of
// nienteRestaDelTestoPrecedente.
Q_DECLARE_METATYPE(DatiTesserino)

namespace {

// Long values that fill most of each run.
DatiTesserino DatiLunghi()
{
    // These values are longer than those of DatiRossi, so painting them leaves ink beyond where
    // the shorter data reaches, which the blanking tests then expect to be cleared.
    DatiTesserino d;
    d.codice = QStringLiteral("DLL GMR 55M41 G337W");
    d.cognome = QStringLiteral("DELL'ACQUA BIANCHI MANZONI");
    d.nome = QStringLiteral("GIANMARIA ROSARIA");
    d.sesso = QStringLiteral("M");
    d.luogo = QStringLiteral("SAN GIOVANNI IN PERSICETO");
    d.provincia = QStringLiteral("BO");
    d.dataNascita = QStringLiteral("31/08/1955");
    return d;
}

// Pure colours, compared exactly against pixel values; antialiased edge pixels take other values
// and are not counted by PixelDiColore.
const QColor Rosso(0xFF, 0x00, 0x00);
const QColor Blu(0x00, 0x00, 0xFF);
const QColor Bianco(Qt::white);

// The rectangle a blanking run of `emme` M's clears at `posizione` in `font`.
QRect Run(const QFont &font, QPoint posizione, int emme)
{
    // The width is the advance of emme M's and the height the font's full line height, with the
    // top-left at posizione; for example 2 M's with an advance of 10 pixels each give a
    // 20-pixel-wide rectangle.
    const QFontMetrics m(font);
    return QRect(posizione,
                 QSize(m.horizontalAdvance(QString(emme, QLatin1Char('M'))), m.height()));
}

// One personal-data field as the tests see it: the member that holds its value, where it is drawn,
// how many M's its blanking run spans, and whether it is the code, which uses the larger font.
struct Campo
{
    const char *nome;
    QString DatiTesserino::*membro;
    QPoint posizione;
    int emme;
    bool codice;
};

// stanzeSulBiancoESeparate pairs Campi[i] with CampoTesserino(i), and coloriDelCodiceEDeiDati
// takes Campi[0] as the code, so the order here must follow CampiDati.
const Campo Campi[] = {
    {"codice", &DatiTesserino::codice, PosizioneCodice, 18, true},
    {"cognome", &DatiTesserino::cognome, PosizioneCognome, 26, false},
    {"nome", &DatiTesserino::nome, PosizioneNome, 20, false},
    {"sesso", &DatiTesserino::sesso, PosizioneSesso, 2, false},
    {"luogo", &DatiTesserino::luogo, PosizioneLuogo, 26, false},
    {"provincia", &DatiTesserino::provincia, PosizioneProvincia, 5, false},
    {"data", &DatiTesserino::dataNascita, PosizioneDataNascita, 12, false},
};

QRect RunCampo(const Campo &campo, ClasseRisoluzione classe)
{
    const bool grande = classe == ClasseRisoluzione::Grande;
    // The code uses 13 points on a normal screen and 11 on a large one, every other field 9 and 7:
    // large screens take two points less.
    const int punti = campo.codice ? (grande ? 11 : 13) : (grande ? 7 : 9);
    return Run(FontArialGrassetto(punti, classe), campo.posizione, campo.emme);
}

QRect RunTestoUtente(const MetricheTestoUtente &metriche, ClasseRisoluzione classe)
{
    // The user-text band spans 34 M's on a normal screen and 27 on a large one, in the font chosen
    // by the metrics.
    return Run(FontTestoUtente(metriche), PosizioneTestoUtente,
               classe == ClasseRisoluzione::Grande ? 27 : 34);
}

// Bounding box of the pixels where two pictures differ (empty when they are equal).
QRect Differenza(const QImage &a, const QImage &b)
{
    // The box starts null and each differing pixel is united into it, so the first one sets it and
    // an empty result means the pictures match. Only a's size is scanned, so b must be at least as
    // large.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Number of pixels of exactly `colore` inside `zona`.
int PixelDiColore(const QImage &img, const QRect &zona, const QColor &colore)
{
    // Both bounds are inclusive, as QRect's bottom() and right() are; pixel() and rgb() both carry
    // an opaque alpha, so only exact matches count.
    int n = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left(); x <= zona.right(); ++x)
            if (img.pixel(x, y) == colore.rgb())
                ++n;
    return n;
}

// The rightmost column whose pixels differ from the fresh card, or -1.
int UltimaColonnaDiversa(const QImage &img, const QImage &vuoto)
{
    // The difference box is computed twice; -1 means the picture equals the fresh card.
    return Differenza(img, vuoto).isEmpty() ? -1 : Differenza(img, vuoto).right();
}

} // namespace

class TestTesserino : public QObject
{
    Q_OBJECT

private slots:
    void classi_data();
    void cartaVuotaBiancaDoveVannoIValori_data() { classi_data(); }
    void cartaVuotaBiancaDoveVannoIValori();
    void biancoPoiColoriComeSuCartaNuova_data() { classi_data(); }
    void biancoPoiColoriComeSuCartaNuova();
    void ogniRunPulisceIlSuoRettangolo_data() { classi_data(); }
    void ogniRunPulisceIlSuoRettangolo();
    void biancoSuBiancoSvuotaLaCarta_data() { classi_data(); }
    void biancoSuBiancoSvuotaLaCarta();
    void ogniTestoNelSuoRettangolo_data();
    void ogniTestoNelSuoRettangolo();
    void coloriDelCodiceEDeiDati();
    void mostraSulTesserinoLeggeITestiDeiColori();
    void cognomeNomeELuogoSenzaBlanchiEsterni();
    void sessoProvinciaEDataComeSono();
    void testoUtenteFiniscePocoOltreIlLimite_data();
    void testoUtenteFiniscePocoOltreIlLimite();
    void testoDiLarghezzaLimiteHaUnBlank();
    void testoPiuLargoDelLimiteNonHaRiempimento();
    void testoUtenteVuotoPulisceSoloLaBanda();
    void testoUtenteNuovoCancellaIlPrecedente_data() { classi_data(); }
    void testoUtenteNuovoCancellaIlPrecedente();
    void piedeAnnoInVerdeETestoUtente();
    void piedeSenzaTestoUtenteLasciaLaBanda();
    void metrichePerClasse();
    void cartaATavolozzaDisegnata();
    void fontDalleRisorse();
    void stanzeSulBiancoESeparate_data() { classi_data(); }
    void stanzeSulBiancoESeparate();
    void nienteRestaDelTestoPrecedente_data();
    void nienteRestaDelTestoPrecedente();
    void testoTroppoLungoTagliatoNellaStanza_data() { classi_data(); }
    void testoTroppoLungoTagliatoNellaStanza();
    void statoComeLeImmaginiDipinte_data() { classi_data(); }
    void statoComeLeImmaginiDipinte();
    void statoADoppiaRisoluzioneDisegnatoNonIngrandito();
};

void TestTesserino::classi_data()
{
    QTest::addColumn<ClasseRisoluzione>("classe");
    QTest::newRow("normale") << ClasseRisoluzione::Normale;
    QTest::newRow("grande") << ClasseRisoluzione::Grande;
}

void TestTesserino::cartaVuotaBiancaDoveVannoIValori()
{
    QFETCH(ClasseRisoluzione, classe);
    const QImage vuoto = TesserinoVuoto();
    // The card keeps one pixel per card pixel at LarghezzaTesserino by AltezzaTesserino.
    QCOMPARE(vuoto.size(), QSize(LarghezzaTesserino, AltezzaTesserino));
    const QRect carta = vuoto.rect();
    for (const Campo &campo : Campi) {
        const QRect run = RunCampo(campo, classe);
        // Every run lies on the card and on plain white.
        QVERIFY2(carta.contains(run), campo.nome);
        QCOMPARE(PixelDiColore(vuoto, run, Bianco), run.width() * run.height());
    }
    // The year of issue has its own run: 4 M's at 12 points, or 10 on large screens.
    const QRect runAnno =
        Run(FontArialGrassetto(classe == ClasseRisoluzione::Grande ? 10 : 12, classe),
            PosizioneAnnoEmissione, 4);
    QVERIFY(carta.contains(runAnno));
    QCOMPARE(PixelDiColore(vuoto, runAnno, Bianco), runAnno.width() * runAnno.height());
    const MetricheTestoUtente metriche = MetricheTestoUtentePer(classe);
    // The band's run can reach past the card, so it is clipped first, and it must still end before
    // the card's last column.
    const QRect banda = RunTestoUtente(metriche, classe) & carta;
    QVERIFY(banda.right() < LarghezzaTesserino - 1);
    // The band is white down to the card's bottom border.
    const QRect bandaSopraIlBordo = banda & QRect(0, 0, LarghezzaTesserino, AltezzaTesserino - 1);
    QCOMPARE(PixelDiColore(vuoto, bandaSopraIlBordo, Bianco),
             bandaSopraIlBordo.width() * bandaSopraIlBordo.height());
}

void TestTesserino::biancoPoiColoriComeSuCartaNuova()
{
    QFETCH(ClasseRisoluzione, classe);
    // The expected picture is DatiRossi on a fresh card. Matching it after longer data and white
    // blanking shows the white pass removes every pixel of the old ink, antialiased edges
    // included.
    QImage atteso = TesserinoVuoto();
    DisegnaDatiTesserino(atteso, DatiRossi(), Rosso, Blu, classe);

    // Earlier, longer data painted, then erased with white, then the new data.
    QImage usato = TesserinoVuoto();
    DisegnaDatiTesserino(usato, DatiLunghi(), Blu, Rosso, classe);
    DisegnaDatiTesserino(usato, DatiLunghi(), Bianco, Bianco, classe);
    DisegnaDatiTesserino(usato, DatiRossi(), Rosso, Blu, classe);
    QCOMPARE(usato, atteso);

    // Painting straight over other data gives the same picture too.
    QImage sopra = TesserinoVuoto();
    DisegnaDatiTesserino(sopra, DatiLunghi(), Blu, Rosso, classe);
    DisegnaDatiTesserino(sopra, DatiRossi(), Rosso, Blu, classe);
    QCOMPARE(sopra, atteso);
}

void TestTesserino::ogniRunPulisceIlSuoRettangolo()
{
    QFETCH(ClasseRisoluzione, classe);
    const MetricheTestoUtente metriche = MetricheTestoUtentePer(classe);
    const bool grande = classe == ClasseRisoluzione::Grande;
    QList<QRect> zone;
    for (const Campo &campo : Campi)
        zone.append(RunCampo(campo, classe));
    const QRect runAnno =
        Run(FontArialGrassetto(grande ? 10 : 12, classe), PosizioneAnnoEmissione, 4);
    // Clipped to the card, as in cartaVuotaBiancaDoveVannoIValori.
    const QRect banda = RunTestoUtente(metriche, classe) & TesserinoVuoto().rect();

    // Old ink everywhere a run should reach; empty values then leave all of it white.
    QImage img = TesserinoVuoto();
    {
        // The painter is scoped so it ends before the image is drawn on again.
        QPainter p(&img);
        for (const QRect &zona : zone + QList<QRect>{runAnno, banda})
            p.fillRect(zona, Qt::red);
    }
    // Empty data, an empty footer and an empty user text must still blank each run, turning all
    // the red back to white.
    DisegnaDatiTesserino(img, DatiTesserino{}, Rosso, Blu, classe);
    DisegnaPiedeTesserino(img, QString(), QString(), Blu, metriche, classe);
    DisegnaTestoUtente(img, QString(), Blu, metriche, classe);
    for (const QRect &zona : zone + QList<QRect>{runAnno, banda})
        QCOMPARE(PixelDiColore(img, zona, Bianco), zona.width() * zona.height());
}

void TestTesserino::biancoSuBiancoSvuotaLaCarta()
{
    QFETCH(ClasseRisoluzione, classe);
    // Drawing the same text in white at the same places must give back the fresh card exactly.
    QImage img = TesserinoVuoto();
    DisegnaDatiTesserino(img, DatiLunghi(), Rosso, Blu, classe);
    // The first pass must change the picture, or the blanking below would prove nothing.
    QVERIFY(img != TesserinoVuoto());
    DisegnaDatiTesserino(img, DatiLunghi(), Bianco, Bianco, classe);
    QCOMPARE(img, TesserinoVuoto());
}

void TestTesserino::ogniTestoNelSuoRettangolo_data()
{
    QTest::addColumn<ClasseRisoluzione>("classe");
    QTest::addColumn<int>("campo");
    // Two rows per field, one for each screen class; the field travels as an index into Campi.
    for (int i = 0; i < int(std::size(Campi)); ++i) {
        QTest::addRow("%s normale", Campi[i].nome) << ClasseRisoluzione::Normale << i;
        QTest::addRow("%s grande", Campi[i].nome) << ClasseRisoluzione::Grande << i;
    }
}

void TestTesserino::ogniTestoNelSuoRettangolo()
{
    QFETCH(ClasseRisoluzione, classe);
    QFETCH(int, campo);
    const Campo &c = Campi[campo];
    // Only this field holds a value.
    DatiTesserino dati;
    // The pointer to member copies just the chosen field from DatiLunghi into otherwise empty
    // data.
    dati.*(c.membro) = DatiLunghi().*(c.membro);
    QImage img = TesserinoVuoto();
    DisegnaDatiTesserino(img, dati, Rosso, Blu, classe);

    const QRect run = RunCampo(c, classe);
    // All ink must lie inside the field's run. The checks below give only upper bounds, within 2
    // pixels across and 6 down of the position; the lower bound comes from run.contains, as the
    // run starts at the position.
    const QRect diff = Differenza(img, TesserinoVuoto());
    QVERIFY2(!diff.isEmpty(), "nothing painted");
    QVERIFY2(run.contains(diff), qPrintable(QStringLiteral("ink (%1,%2 %3x%4) outside the run")
                                                .arg(diff.x())
                                                .arg(diff.y())
                                                .arg(diff.width())
                                                .arg(diff.height())));
    // The text starts at its position.
    QVERIFY(diff.left() - c.posizione.x() <= 2);
    QVERIFY(diff.top() - c.posizione.y() <= 6);
}

void TestTesserino::coloriDelCodiceEDeiDati()
{
    QImage img = TesserinoVuoto();
    DisegnaDatiTesserino(img, DatiRossi(), Rosso, Blu, ClasseRisoluzione::Normale);
    const ClasseRisoluzione n = ClasseRisoluzione::Normale;
    // Campi[0] is the code: more than 20 red pixels and no blue; every other field more than 5
    // blue pixels and no red.
    QVERIFY(PixelDiColore(img, RunCampo(Campi[0], n), Rosso) > 20);
    QCOMPARE(PixelDiColore(img, RunCampo(Campi[0], n), Blu), 0);
    for (int i = 1; i < int(std::size(Campi)); ++i) {
        QVERIFY2(PixelDiColore(img, RunCampo(Campi[i], n), Blu) > 5, Campi[i].nome);
        QCOMPARE(PixelDiColore(img, RunCampo(Campi[i], n), Rosso), 0);
    }
}

void TestTesserino::mostraSulTesserinoLeggeITestiDeiColori()
{
    const ClasseRisoluzione n = ClasseRisoluzione::Normale;
    QImage atteso = TesserinoVuoto();
    // clRed is 0x0000FF, and $00FF8000 is blue 0xFF, green 0x80, red 0.
    DisegnaDatiTesserino(atteso, DatiRossi(), QColor(0xFF, 0, 0), QColor(0, 0x80, 0xFF), n);
    QImage img = TesserinoVuoto();
    // Colour texts go through MostraSulTesserino, which must give exactly the picture of the
    // colours parsed by hand above.
    MostraSulTesserino(img, DatiRossi(), QStringLiteral("clRed"), QStringLiteral("$00FF8000"), n);
    QCOMPARE(img, atteso);

    // An empty colour text paints in the default black.
    QImage nero = TesserinoVuoto();
    DisegnaDatiTesserino(nero, DatiRossi(), Qt::black, Qt::black, n);
    QImage vuoti = TesserinoVuoto();
    MostraSulTesserino(vuoti, DatiRossi(), QString(), QString(), n);
    QCOMPARE(vuoti, nero);
}

void TestTesserino::cognomeNomeELuogoSenzaBlanchiEsterni()
{
    const ClasseRisoluzione n = ClasseRisoluzione::Normale;
    QImage atteso = TesserinoVuoto();
    DisegnaDatiTesserino(atteso, DatiRossi(), Rosso, Blu, n);
    DatiTesserino conBlanchi = DatiRossi();
    // Blanks around the surname, first name and place are dropped, so these values must draw
    // exactly the plain DatiRossi picture.
    conBlanchi.cognome = QStringLiteral("  ROSSI  ");
    conBlanchi.nome = QStringLiteral(" MARIA ");
    conBlanchi.luogo = QStringLiteral("ROMA   ");
    QImage img = TesserinoVuoto();
    DisegnaDatiTesserino(img, conBlanchi, Rosso, Blu, n);
    QCOMPARE(img, atteso);
}

void TestTesserino::sessoProvinciaEDataComeSono()
{
    const ClasseRisoluzione n = ClasseRisoluzione::Normale;
    QImage atteso = TesserinoVuoto();
    DisegnaDatiTesserino(atteso, DatiRossi(), Rosso, Blu, n);
    // Sex, province and date keep a leading blank: each value here must give a picture different
    // from the plain one.
    const struct
    {
        QString DatiTesserino::*membro;
        QString valore;
    } casi[] = {{&DatiTesserino::sesso, QStringLiteral(" F")},
                {&DatiTesserino::provincia, QStringLiteral(" RM")},
                {&DatiTesserino::dataNascita, QStringLiteral(" 01/01/1980")}};
    for (const auto &caso : casi) {
        DatiTesserino dati = DatiRossi();
        dati.*(caso.membro) = caso.valore;
        QImage img = TesserinoVuoto();
        DisegnaDatiTesserino(img, dati, Rosso, Blu, n);
        QVERIFY2(img != atteso, qPrintable(caso.valore));
    }
}

void TestTesserino::testoUtenteFiniscePocoOltreIlLimite_data()
{
    QTest::addColumn<ClasseRisoluzione>("classe");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("limite"); // 56 + W - 5
    for (const QString &t : {QStringLiteral("Studio Rossi"), QStringLiteral("x"),
                             QStringLiteral("Comune di Casalecchio di Reno - Ufficio Anagrafe")}) {
        // 321 = 56 + 270 - 5 and 319 = 56 + 268 - 5, where 56 is PosizioneTestoUtente.x() and 270
        // and 268 are the larghezzaMassima values checked in metrichePerClasse.
        QTest::addRow("normale %s", qPrintable(t)) << ClasseRisoluzione::Normale << t << 321;
        QTest::addRow("grande %s", qPrintable(t)) << ClasseRisoluzione::Grande << t << 319;
    }
}

void TestTesserino::testoUtenteFiniscePocoOltreIlLimite()
{
    QFETCH(ClasseRisoluzione, classe);
    QFETCH(QString, testo);
    QFETCH(int, limite);
    const MetricheTestoUtente metriche = MetricheTestoUtentePer(classe);
    // The aligned text keeps the original at its end, padded with blanks in front, so it ends past
    // the limit by at most one blank's width.
    const QString allineato = TestoUtenteAllineato(testo, metriche);
    QVERIFY(allineato.endsWith(testo));
    const int blank = LarghezzaTestoUtente(QStringLiteral(" "), metriche);
    const int fine = PosizioneTestoUtente.x() + LarghezzaTestoUtente(allineato, metriche);
    QVERIFY2(fine > limite && fine <= limite + blank,
             qPrintable(QStringLiteral("right edge at %1").arg(fine)));

    // The ink ends there too, inside the band's blanking run.
    QImage img = TesserinoVuoto();
    DisegnaTestoUtente(img, testo, Blu, metriche, classe);
    const int ultima = UltimaColonnaDiversa(img, TesserinoVuoto());
    // The last ink column lies left of the computed edge and within two blanks plus 8 pixels of
    // the limit.
    QVERIFY2(ultima < fine && ultima > limite - 2 * blank - 8,
             qPrintable(QStringLiteral("last ink column %1").arg(ultima)));
    // All the user text's ink stays inside the band's run.
    QVERIFY(RunTestoUtente(metriche, classe).contains(Differenza(img, TesserinoVuoto())));
}

void TestTesserino::testoDiLarghezzaLimiteHaUnBlank()
{
    const MetricheTestoUtente metriche = MetricheTestoUtentePer(ClasseRisoluzione::Normale);
    // A text 265 pixels wide ends exactly at the limit (56 + 265 = 321), so one leading blank
    // pushes it past.
    const QString testo = TestoLargo(265, metriche);
    QCOMPARE(LarghezzaTestoUtente(testo, metriche), 265);
    QCOMPARE(TestoUtenteAllineato(testo, metriche), QStringLiteral(" ") + testo);
}

void TestTesserino::testoPiuLargoDelLimiteNonHaRiempimento()
{
    const ClasseRisoluzione n = ClasseRisoluzione::Normale;
    const MetricheTestoUtente metriche = MetricheTestoUtentePer(n);
    // At 266 pixels the text is already past the limit, so no blank is added and it starts at the
    // band's position.
    const QString testo = TestoLargo(266, metriche);
    QCOMPARE(LarghezzaTestoUtente(testo, metriche), 266);
    QCOMPARE(TestoUtenteAllineato(testo, metriche), testo);
    QImage img = TesserinoVuoto();
    DisegnaTestoUtente(img, testo, Blu, metriche, n);
    // Starts at x = 56 (an M has no left bearing beyond a pixel).
    QVERIFY(Differenza(img, TesserinoVuoto()).left() <= PosizioneTestoUtente.x() + 1);
}

void TestTesserino::testoUtenteVuotoPulisceSoloLaBanda()
{
    const ClasseRisoluzione n = ClasseRisoluzione::Normale;
    const MetricheTestoUtente metriche = MetricheTestoUtentePer(n);
    QImage img = TesserinoVuoto();
    DisegnaDatiTesserino(img, DatiRossi(), Rosso, Blu, n);
    // conDati is the picture with the data but no user text; the user-text calls must touch only
    // the band, never the data.
    QImage conDati = img;
    DisegnaTestoUtente(img, QStringLiteral("Studio Rossi"), Blu, metriche, n);
    QVERIFY(img != conDati);
    // An empty text restores the picture exactly, so the band's blanking reaches no field.
    DisegnaTestoUtente(img, QString(), Blu, metriche, n);
    QCOMPARE(img, conDati);
    // An all-blank text paints nothing visible either.
    DisegnaTestoUtente(img, QStringLiteral("   "), Blu, metriche, n);
    QCOMPARE(img, conDati);
}

void TestTesserino::testoUtenteNuovoCancellaIlPrecedente()
{
    QFETCH(ClasseRisoluzione, classe);
    const MetricheTestoUtente metriche = MetricheTestoUtentePer(classe);
    QImage atteso = TesserinoVuoto();
    DisegnaTestoUtente(atteso, QStringLiteral("Ufficio"), Blu, metriche, classe);
    // A long text first: the short one must leave none of it behind, at either end.
    QImage img = TesserinoVuoto();
    // The long red text reaches further in the band than the short one; the result must still
    // equal the short text on a fresh card.
    DisegnaTestoUtente(img, TestoLargo(264, metriche), Rosso, metriche, classe);
    DisegnaTestoUtente(img, QStringLiteral("Ufficio"), Blu, metriche, classe);
    QCOMPARE(img, atteso);
}

void TestTesserino::piedeAnnoInVerdeETestoUtente()
{
    const ClasseRisoluzione n = ClasseRisoluzione::Normale;
    const MetricheTestoUtente metriche = MetricheTestoUtentePer(n);
    QImage img = TesserinoVuoto();
    DisegnaPiedeTesserino(img, QStringLiteral("1999"), QStringLiteral("Studio Rossi"), Blu,
                          metriche, n);
    const QRect runAnno = Run(FontArialGrassetto(12, n), PosizioneAnnoEmissione, 4);
    // The year is drawn in green, 0x80 in the green channel; more than 20 of its pixels and more
    // than 10 blue ones of the user text are required.
    QVERIFY(PixelDiColore(img, runAnno, QColor(0, 0x80, 0)) > 20);
    QVERIFY(PixelDiColore(img, RunTestoUtente(metriche, n), Blu) > 10);

    // A new year replaces the old one.
    QImage atteso = TesserinoVuoto();
    DisegnaPiedeTesserino(atteso, QStringLiteral("2026"), QStringLiteral("Studio Rossi"), Blu,
                          metriche, n);
    // A second footer over the first must give the same picture as the new footer alone.
    DisegnaPiedeTesserino(img, QStringLiteral("2026"), QStringLiteral("Studio Rossi"), Blu,
                          metriche, n);
    QCOMPARE(img, atteso);
}

void TestTesserino::piedeSenzaTestoUtenteLasciaLaBanda()
{
    const ClasseRisoluzione n = ClasseRisoluzione::Normale;
    const MetricheTestoUtente metriche = MetricheTestoUtentePer(n);
    QImage img = TesserinoVuoto();
    DisegnaTestoUtente(img, QStringLiteral("Studio Rossi"), Blu, metriche, n);
    const QImage conTesto = img;
    // With no user text the footer paints the year only; the band keeps what it had.
    DisegnaPiedeTesserino(img, QStringLiteral("2026"), QString(), Blu, metriche, n);
    const QRect banda = RunTestoUtente(metriche, n);
    const QRect runAnno = Run(FontArialGrassetto(12, n), PosizioneAnnoEmissione, 4);
    // Only the columns right of the year's run are compared, over the band's rows; they must be
    // unchanged.
    for (int y = banda.top(); y <= banda.bottom(); ++y)
        for (int x = runAnno.right() + 1; x <= banda.right(); ++x)
            QCOMPARE(img.pixel(x, y), conTesto.pixel(x, y));
}

void TestTesserino::metrichePerClasse()
{
    const MetricheTestoUtente normale = MetricheTestoUtentePer(ClasseRisoluzione::Normale);
    const MetricheTestoUtente grande = MetricheTestoUtentePer(ClasseRisoluzione::Grande);
    // Each screen class has its own user-text size and width limit; the large class takes the
    // smaller values.
    QCOMPARE(normale.punti, 6);
    QCOMPARE(normale.larghezzaMassima, 270);
    QCOMPARE(grande.punti, 5);
    QCOMPARE(grande.larghezzaMassima, 268);
    // The offscreen screen of the tests has 96 pixels per inch: normal, not large.
    QCOMPARE(ClasseRisoluzioneSchermo(), ClasseRisoluzione::Normale);
    // Large screens take the smaller point sizes.
    QVERIFY(FontArialGrassetto(13, ClasseRisoluzione::Normale).pixelSize() >=
            FontArialGrassetto(11, ClasseRisoluzione::Grande).pixelSize() - 1);
}

void TestTesserino::cartaATavolozzaDisegnata()
{
    const ClasseRisoluzione n = ClasseRisoluzione::Normale;
    QImage atteso = TesserinoVuoto();
    DisegnaDatiTesserino(atteso, DatiRossi(), Rosso, Blu, n);
    // The card as stored: 8 bits per pixel with a palette.
    QImage img = QImage(QStringLiteral(":/card/tesserino.png"));
    QCOMPARE(img.format(), QImage::Format_Indexed8);
    DisegnaDatiTesserino(img, DatiRossi(), Rosso, Blu, n);
    QCOMPARE(img.convertToFormat(QImage::Format_RGB32), atteso);
}

void TestTesserino::fontDalleRisorse()
{
    // The shipped fonts, not whatever the machine offers under those names.
    QCOMPARE(QFontInfo(FontArialGrassetto(9, ClasseRisoluzione::Normale)).family(),
             QStringLiteral("Liberation Sans"));
    QVERIFY(QFontInfo(FontArialGrassetto(9, ClasseRisoluzione::Normale)).bold());
    QCOMPARE(
        QFontInfo(FontTestoUtente(MetricheTestoUtentePer(ClasseRisoluzione::Normale))).family(),
        QStringLiteral("Velmora Small"));
}

namespace {

// The seven personal-data fields, in the same order as Campi.
const CampoTesserino CampiDati[] = {
    CampoTesserino::Codice,      CampoTesserino::Cognome, CampoTesserino::Nome,
    CampoTesserino::Sesso,       CampoTesserino::Luogo,   CampoTesserino::Provincia,
    CampoTesserino::DataNascita,
};

QString Testo(const QRect &r)
{
    // Prints a rectangle so failures show its coordinates; a null QRect prints as (0,0 0x0), which
    // is how the tests spell "no difference".
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

void TestTesserino::stanzeSulBiancoESeparate()
{
    QFETCH(ClasseRisoluzione, classe);
    const MetricheTestoUtente metriche = MetricheTestoUtentePer(classe);
    const QImage vuoto = TesserinoVuoto();
    // The loop runs to NumeroCampiTesserino and checks M runs only for indices within Campi.
    for (int i = 0; i < NumeroCampiTesserino; ++i) {
        const QRect stanza = StanzaCampo(CampoTesserino(i), classe, metriche);
        const QString nome = QStringLiteral("field %1 %2").arg(i).arg(Testo(stanza));
        // Each room holds at least the run of M's of its field, lies on the card and on
        // plain white: its blanking wipes no part of the picture.
        QVERIFY2(vuoto.rect().contains(stanza), qPrintable(nome));
        QVERIFY2(PixelDiColore(vuoto, stanza, Bianco) == stanza.width() * stanza.height(),
                 qPrintable(nome));
        if (i < int(std::size(Campi)))
            QVERIFY2(stanza.contains(RunCampo(Campi[i], classe)), qPrintable(nome));
    }
    // The card with twice the pixels is white over the same rooms.
    const QImage doppio = TesserinoVuotoDoppio();
    QCOMPARE(doppio.size(), 2 * vuoto.size());
    for (int i = 0; i < NumeroCampiTesserino; ++i) {
        const QRect stanza = StanzaCampo(CampoTesserino(i), classe, metriche);
        // The doubled room is the same room on the double card: origin and size both times two.
        const QRect grande(stanza.topLeft() * 2, stanza.size() * 2);
        QVERIFY2(PixelDiColore(doppio, grande, Bianco) == grande.width() * grande.height(),
                 qPrintable(QStringLiteral("field %1 %2").arg(i).arg(Testo(grande))));
    }
    // The rooms of the personal data never overlap: blanking one never wipes another.
    for (CampoTesserino a : CampiDati)
        for (CampoTesserino b : CampiDati)
            if (a < b)
                QVERIFY2(
                    !StanzaCampo(a, classe, metriche).intersects(StanzaCampo(b, classe, metriche)),
                    qPrintable(QStringLiteral("fields %1 and %2").arg(int(a)).arg(int(b))));
}

void TestTesserino::nienteRestaDelTestoPrecedente_data()
{
    QTest::addColumn<ClasseRisoluzione>("classe");
    QTest::addColumn<DatiTesserino>("prima");
    QTest::addColumn<DatiTesserino>("dopo");
    DatiTesserino ercoli = DatiRossi();
    ercoli.cognome = QStringLiteral("ÈRCOLI");
    ercoli.nome = QStringLiteral("ÀNGELO");
    ercoli.luogo = QStringLiteral("ÀBANO TÉRME");
    DatiTesserino bianchi = DatiRossi();
    bianchi.cognome = QStringLiteral("BIANCHI");
    bianchi.nome = QStringLiteral("ANGELO");
    bianchi.luogo = QStringLiteral("ABANO TERME");
    // A damaged archive record: accented letters and marks in its code.
    DatiTesserino guasto = DatiRossi();
    // The damaged record puts accented letters and marks in the code and surname; the next card
    // then has no code at all.
    guasto.codice = QStringLiteral("ÈÀÌ ÒÙÉ Ç9Â01 Ö501Ü");
    guasto.cognome = QStringLiteral("ÇÅÑÊ,;|()");
    DatiTesserino senzaCodice = DatiRossi();
    senzaCodice.codice.clear();
    for (ClasseRisoluzione classe : {ClasseRisoluzione::Normale, ClasseRisoluzione::Grande}) {
        const char *c = classe == ClasseRisoluzione::Normale ? "normale" : "grande";
        QTest::addRow("accenti poi senza, %s", c) << classe << ercoli << bianchi;
        QTest::addRow("codice guasto poi vuoto, %s", c) << classe << guasto << senzaCodice;
    }
}

// Recalling an accented name and then a plain one: the card shows the plain one as on a
// fresh card, with no accent left over a capital, straight over the old data or after the
// white blanking the window paints between two persons.
void TestTesserino::nienteRestaDelTestoPrecedente()
{
    QFETCH(ClasseRisoluzione, classe);
    QFETCH(DatiTesserino, prima);
    QFETCH(DatiTesserino, dopo);
    QImage atteso = TesserinoVuoto();
    DisegnaDatiTesserino(atteso, dopo, Rosso, Blu, classe);

    QImage sopra = TesserinoVuoto();
    DisegnaDatiTesserino(sopra, prima, Rosso, Blu, classe);
    // The first data must change the picture, or the later comparisons would prove nothing.
    QVERIFY(sopra != atteso);
    DisegnaDatiTesserino(sopra, dopo, Rosso, Blu, classe);
    // Comparing the printed boxes makes a failure show where the pictures differ; an equal pair
    // gives the empty box.
    QCOMPARE(Testo(Differenza(sopra, atteso)), Testo(QRect()));

    QImage svuotato = TesserinoVuoto();
    DisegnaDatiTesserino(svuotato, prima, Rosso, Blu, classe);
    // The white pass must first bring the card back to fresh before the new data goes on.
    DisegnaDatiTesserino(svuotato, prima, Bianco, Bianco, classe);
    QCOMPARE(Testo(Differenza(svuotato, TesserinoVuoto())), Testo(QRect()));
    DisegnaDatiTesserino(svuotato, dopo, Rosso, Blu, classe);
    QCOMPARE(Testo(Differenza(svuotato, atteso)), Testo(QRect()));
}

// A first name too long for its room stops at the room's edge: the label SESSO beside it
// keeps every pixel, and an empty name afterwards leaves the fresh card.
void TestTesserino::testoTroppoLungoTagliatoNellaStanza()
{
    QFETCH(ClasseRisoluzione, classe);
    const MetricheTestoUtente metriche = MetricheTestoUtentePer(classe);
    DatiTesserino lungo = DatiRossi();
    lungo.nome = QStringLiteral("MARIA GIOVANNA ADDOLORATA (DETTA GIÒ)");
    lungo.cognome = QStringLiteral("DELL'ACQUA BIANCHI MANZONI DI SAN SECONDO");
    QImage img = TesserinoVuoto();
    DisegnaDatiTesserino(img, lungo, Rosso, Blu, classe);
    const QRect diff = Differenza(img, TesserinoVuoto());
    // The union of every data field's room must hold all the ink, even for text too long for its
    // room.
    QRect stanze;
    for (CampoTesserino campo : CampiDati)
        stanze |= StanzaCampo(campo, classe, metriche);
    QVERIFY2(stanze.contains(diff), qPrintable(Testo(diff)));
    const QRect nome = StanzaCampo(CampoTesserino::Nome, classe, metriche);
    const QRect sesso = StanzaCampo(CampoTesserino::Sesso, classe, metriche);
    // The strip runs from the column after the first name's room to the column before the sex
    // room; with rooms ending at 200 and starting at 210 it covers columns 201 to 209, 9 wide.
    const QRect traNomeESesso(nome.right() + 1, nome.top(), sesso.left() - nome.right() - 1,
                              nome.height());
    QCOMPARE(img.copy(traNomeESesso), TesserinoVuoto().copy(traNomeESesso));

    // Empty data must then blank the long text's rooms back to the fresh card.
    DisegnaDatiTesserino(img, DatiTesserino{}, Rosso, Blu, classe);
    QCOMPARE(img, TesserinoVuoto());
}

// The kept card draws exactly the picture that painting the same calls into the picture
// gives, whatever was painted before.
void TestTesserino::statoComeLeImmaginiDipinte()
{
    QFETCH(ClasseRisoluzione, classe);
    const MetricheTestoUtente metriche = MetricheTestoUtentePer(classe);
    QImage img = TesserinoVuoto();
    StatoTesserino stato;
    // A new StatoTesserino holds the fresh card.
    QCOMPARE(stato.Immagine(), img);

    DatiTesserino ercoli = DatiRossi();
    ercoli.cognome = QStringLiteral("ÈRCOLI");
    DisegnaDatiTesserino(img, ercoli, Rosso, Blu, classe);
    // Each call on the kept card mirrors the same call on the image; data and footer, then white
    // blanking, then new data and user text, in this order.
    stato.DisegnaDati(ercoli, Rosso, Blu, classe);
    DisegnaPiedeTesserino(img, QStringLiteral("2026"), QStringLiteral("Studio Rossi"), Blu,
                          metriche, classe);
    stato.DisegnaPiede(QStringLiteral("2026"), QStringLiteral("Studio Rossi"), Blu, metriche,
                       classe);
    DisegnaDatiTesserino(img, ercoli, Bianco, Bianco, classe);
    stato.DisegnaDati(ercoli, Bianco, Bianco, classe);
    DisegnaDatiTesserino(img, DatiRossi(), Blu, Rosso, classe);
    stato.DisegnaDati(DatiRossi(), Blu, Rosso, classe);
    DisegnaTestoUtente(img, QStringLiteral("Ufficio"), Rosso, metriche, classe);
    stato.DisegnaTestoUtente(QStringLiteral("Ufficio"), Rosso, metriche, classe);
    QCOMPARE(stato.Immagine(), img);

    QImage colori = TesserinoVuoto();
    MostraSulTesserino(colori, DatiRossi(), QStringLiteral("clRed"), QStringLiteral("clNavy"),
                       classe);
    StatoTesserino mostrato;
    // MostraDati must parse colour texts as MostraSulTesserino does, giving the same picture.
    mostrato.MostraDati(DatiRossi(), QStringLiteral("clRed"), QStringLiteral("clNavy"), classe);
    QCOMPARE(mostrato.Immagine(), colori);
}

// On a screen of twice the pixels the texts are drawn at that resolution, not taken from the
// small picture and enlarged: the code's ink is pure colour, and some of its edges fall on
// odd pixels, which an enlarged picture (every pixel doubled) never has.
void TestTesserino::statoADoppiaRisoluzioneDisegnatoNonIngrandito()
{
    const ClasseRisoluzione n = ClasseRisoluzione::Normale;
    StatoTesserino stato;
    stato.DisegnaDati(DatiRossi(), Rosso, Blu, n);
    // Immagine(2.0) gives a picture of twice the card's size marked with a device pixel ratio of
    // 2.
    const QImage doppia = stato.Immagine(2.0);
    QCOMPARE(doppia.size(), QSize(2 * LarghezzaTesserino, 2 * AltezzaTesserino));
    QCOMPARE(doppia.devicePixelRatio(), 2.0);
    const QRect stanza = StanzaCampo(CampoTesserino::Codice, n, MetricheTestoUtentePer(n));
    // The code's room, doubled to the double picture's pixels.
    const QRect zona(stanza.topLeft() * 2, stanza.size() * 2);
    int rossi = 0, bordiDispari = 0, sfumati = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left(); x <= zona.right(); ++x) {
            const QRgb pixel = doppia.pixel(x, y);
            if (pixel == Rosso.rgb()) {
                ++rossi;
                // An odd column whose left neighbour has another value is an ink edge an
                // enlargement could not give, since doubling makes every run of pixels start on an
                // even column; x is at least 1 here, so x - 1 is inside.
                if (x % 2 == 1 && doppia.pixel(x - 1, y) != pixel)
                    ++bordiDispari;
            } else if (pixel != QColor(Qt::white).rgb()) {
                ++sfumati;
            }
        }
    // Each card pixel becomes four at double resolution, hence four times the 20 red pixels
    // required on the normal card; no pixel may be a blend of red and white.
    QVERIFY(rossi > 4 * 20);
    QCOMPARE(sfumati, 0);
    QVERIFY(bordiDispari > 0);
    // So is the picture of the card itself: the band with the emblem and the headings is the
    // card drawn with twice the pixels, not the small one enlarged.
    const QRect banda(18, 18, 2 * LarghezzaTesserino - 36, 150);
    QCOMPARE(doppia.copy(banda), TesserinoVuotoDoppio().copy(banda));
    QVERIFY(doppia.copy(banda) != TesserinoVuoto()
                                      .scaled(2 * LarghezzaTesserino, 2 * AltezzaTesserino,
                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                      .copy(banda));
    // The picture that is copied and saved keeps one pixel per card pixel.
    QCOMPARE(stato.Immagine().size(), QSize(LarghezzaTesserino, AltezzaTesserino));
}

QTEST_MAIN(TestTesserino)
#include "tst_tesserino.moc"
