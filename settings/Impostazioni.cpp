#include "Impostazioni.h"

#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace {

// The key inside the settings file; "/" separates its levels in the store's own syntax.
const QString GruppoImpostazioni = QStringLiteral("SOFTWARE/Velmora/Settings");
const QString Organizzazione = QStringLiteral("Velmora");
const QString Applicazione = QStringLiteral("Velmora");

QString g_fileImposto; // set by ImpostaFileImpostazioni; empty: the normal place

QString FileDiAmbito(QSettings::Scope ambito)
{
    QSettings s(QSettings::IniFormat, ambito, Organizzazione, Applicazione);
    return s.fileName();
}

// A file can be written when it exists and is writable, or when the nearest existing
// folder on its path is writable (the missing folders and the file can be created).
bool Scrivibile(const QString &file)
{
    const QFileInfo info(file);
    if (info.exists())
        return info.isFile() && info.isWritable();
    QString cartella = info.absolutePath();
    while (!QFileInfo::exists(cartella)) {
        const QString superiore = QFileInfo(cartella).absolutePath();
        if (superiore == cartella)
            return false;
        cartella = superiore;
    }
    const QFileInfo infoCartella(cartella);
    return infoCartella.isDir() && infoCartella.isWritable();
}

bool UsaFileDiSistema()
{
    return Scrivibile(FileDiAmbito(QSettings::SystemScope));
}

std::unique_ptr<QSettings> ApriStore()
{
    if (!g_fileImposto.isEmpty())
        return std::make_unique<QSettings>(g_fileImposto, QSettings::IniFormat);
    // The per-user file falls back to the machine-wide one for the values it lacks.
    const auto ambito = UsaFileDiSistema() ? QSettings::SystemScope : QSettings::UserScope;
    return std::make_unique<QSettings>(QSettings::IniFormat, ambito, Organizzazione, Applicazione);
}

} // namespace

const VoceImpostazione &VoceDi(Impostazione quale)
{
    return TabellaImpostazioni[static_cast<std::size_t>(quale)];
}

QString NomeImpostazione(Impostazione quale)
{
    return QString::fromLatin1(VoceDi(quale).nome);
}

QString PredefinitoImpostazione(Impostazione quale)
{
    return QString::fromLatin1(VoceDi(quale).predefinito);
}

void ImpostaFileImpostazioni(const QString &percorso)
{
    g_fileImposto = percorso;
}

QString FileImpostazioni()
{
    return ApriStore()->fileName();
}

QString LeggiImpostazione(const QString &nome)
{
    auto store = ApriStore();
    store->beginGroup(GruppoImpostazioni);
    const QVariant valore = store->value(nome);
    if (!valore.isValid())
        return {};
    // An unquoted text with commas, edited by hand into the file, reads back as a list.
    if (valore.typeId() == QMetaType::QStringList)
        return valore.toStringList().join(QStringLiteral(", "));
    return valore.toString();
}

QString LeggiImpostazione(Impostazione quale)
{
    return LeggiImpostazione(NomeImpostazione(quale));
}

QString LeggiImpostazioneOPredefinita(Impostazione quale)
{
    const QString testo = LeggiImpostazione(quale);
    return testo.isEmpty() ? PredefinitoImpostazione(quale) : testo;
}

void ScriviImpostazione(const QString &nome, const QString &testo)
{
    auto store = ApriStore();
    if (!store->isWritable() || !Scrivibile(store->fileName()))
        throw EErroreImpostazioni(
            QStringLiteral("Impossibile scrivere le impostazioni nel file \"%1\".")
                .arg(store->fileName())
                .toStdString());
    store->beginGroup(GruppoImpostazioni);
    store->setValue(nome, testo);
    store->endGroup();
    store->sync();
    if (store->status() != QSettings::NoError)
        throw EErroreImpostazioni(
            QStringLiteral("Scrittura del valore %1 nel file \"%2\" non riuscita.")
                .arg(nome, store->fileName())
                .toStdString());
}

void ScriviImpostazione(Impostazione quale, const QString &testo)
{
    ScriviImpostazione(NomeImpostazione(quale), testo);
}

bool ImpostazioniInMemoria::MessaggioDopoCopia() const
{
    return msgAfterCopy.toUpper() == QStringLiteral("TRUE");
}

ImpostazioniInMemoria CaricaImpostazioni()
{
    ImpostazioniInMemoria imp;
    imp.msgAfterCopy = LeggiImpostazione(Impostazione::MsgAfterCopy);
    imp.cfColor = LeggiImpostazioneOPredefinita(Impostazione::CFColor);
    imp.altriDatiColor = LeggiImpostazioneOPredefinita(Impostazione::AltriDatiColor);
    imp.userText = LeggiImpostazione(Impostazione::UserText);
    imp.userTextColor = LeggiImpostazioneOPredefinita(Impostazione::UserTextColor);
    return imp;
}
