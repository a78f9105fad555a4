/*
 * Asks the user for a file to write or to read through one QFileDialog set up for either case,
 * unless a hook set by ImpostaRispostaFile answers first and no window opens; the two public
 * helpers differ only in the mode they pass.
 */
#include "SceltaFile.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

RispostaFile &Risposta()
{
    static RispostaFile risposta;
    return risposta;
}

// The dialog for a file to write (`salva`) or to read; the hook answers instead when set.
QString ChiediFile(QWidget *parent, const RichiestaFile &richiesta, bool salva)
{
    if (Risposta())
        return Risposta()(richiesta);
    QFileDialog dialogo(parent, richiesta.titolo);
    dialogo.setAcceptMode(salva ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo.setFileMode(salva ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialogo.setNameFilter(richiesta.filtro);
    // Saving splits the proposal into folder and file name, so the dialog opens in that folder
    // with the name already typed; opening uses the proposal as a folder.
    if (salva) {
        dialogo.setDefaultSuffix(richiesta.suffisso);
        const QFileInfo proposto(richiesta.proposto);
        dialogo.setDirectory(proposto.absolutePath());
        dialogo.selectFile(proposto.fileName());
    } else if (!richiesta.proposto.isEmpty()) {
        dialogo.setDirectory(richiesta.proposto);
    }
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    return dialogo.selectedFiles().constFirst();
}

} // namespace

QString ChiediFileDaSalvare(QWidget *parent, const RichiestaFile &richiesta)
{
    return ChiediFile(parent, richiesta, true);
}

QString ChiediFileDaAprire(QWidget *parent, const RichiestaFile &richiesta)
{
    return ChiediFile(parent, richiesta, false);
}

RispostaFile ImpostaRispostaFile(RispostaFile risposta)
{
    // Handing back the previous hook lets a test put back whatever was set before it.
    RispostaFile precedente = std::move(Risposta());
    Risposta() = std::move(risposta);
    return precedente;
}
