#include "SceltaFile.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

RispostaFile &Risposta()
{
    static RispostaFile risposta;
    return risposta;
}

} // namespace

QString ChiediFileDaSalvare(QWidget *parent, const RichiestaFile &richiesta)
{
    if (Risposta())
        return Risposta()(richiesta);
    QFileDialog dialogo(parent, richiesta.titolo);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setNameFilter(richiesta.filtro);
    dialogo.setDefaultSuffix(richiesta.suffisso);
    const QFileInfo proposto(richiesta.proposto);
    dialogo.setDirectory(proposto.absolutePath());
    dialogo.selectFile(proposto.fileName());
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    return dialogo.selectedFiles().constFirst();
}

QString ChiediFileDaAprire(QWidget *parent, const RichiestaFile &richiesta)
{
    if (Risposta())
        return Risposta()(richiesta);
    QFileDialog dialogo(parent, richiesta.titolo);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilter(richiesta.filtro);
    if (!richiesta.proposto.isEmpty())
        dialogo.setDirectory(richiesta.proposto);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    return dialogo.selectedFiles().constFirst();
}

RispostaFile ImpostaRispostaFile(RispostaFile risposta)
{
    RispostaFile precedente = std::move(Risposta());
    Risposta() = std::move(risposta);
    return precedente;
}
