#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidget>

#include "Codifica.h"
#include "TabellaLocalita.h"

// Until the main window stands, the program shows the loaded table of places.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmora 5.00");

    TabelleLocalita tabelle;
    const QString cartella = QCoreApplication::applicationDirPath() + "/data";
    if (auto errore = tabelle.Carica(cartella.toStdString()))
        QMessageBox::warning(nullptr, "Velmora", QString::fromStdString(Utf8DaWin1252(errore->Messaggio())));

    QTableWidget tabella(tabelle.comuni.Righe(), 4);
    tabella.setHorizontalHeaderLabels({"Luogo", "Prov.", "Sigla", "Var."});
    for (int r = 0; r < tabelle.comuni.Righe(); ++r) {
        const RigaComune &riga = tabelle.comuni.Riga(r);
        tabella.setItem(r, 0, new QTableWidgetItem(QString::fromStdString(Utf8DaWin1252(Rifila(riga.Nome())))));
        tabella.setItem(r, 1, new QTableWidgetItem(QString::fromStdString(std::string(riga.Provincia()))));
        tabella.setItem(r, 2, new QTableWidgetItem(QString::fromStdString(std::string(riga.Sigla()))));
        tabella.setItem(r, 3, new QTableWidgetItem(QString(QChar(riga.Variazione()))));
    }
    tabella.horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tabella.resize(600, 500);
    tabella.setWindowTitle("Velmora 5.00");
    tabella.show();
    return app.exec();
}
