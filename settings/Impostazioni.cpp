#include "Impostazioni.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace {

// The key inside the settings file; "/" separates its levels in the store's own syntax.
const QString GruppoImpostazioni = QStringLiteral("SOFTWARE/Velmora/Settings");
const QString Organizzazione = QStringLiteral("Velmora");
const QString Applicazione = QStringLiteral("Velmora");

PostoImpostazioni g_postoImposto; // set by ImpostaFileImpostazioni; empty: the normal place

QString FileDiAmbito(QSettings::Scope ambito)
{
    QSettings s(QSettings::IniFormat, ambito, Organizzazione, Applicazione);
    return s.fileName();
}

// Whether anybody at all is meant to write there: the administrator may write a read-only
// file, but a file or folder made read-only for everyone is left as it is.
bool ConPermessoDiScrittura(const QFileInfo &info)
{
    return (info.permissions() &
            (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)) != 0;
}

// Why `file` cannot be written, in the words of the report.
QString MotivoNonScrivibile(const QString &file)
{
    const QFileInfo info(file);
    if (info.exists())
        return info.isFile() ? QStringLiteral("accesso negato (file di sola lettura)")
                             : QStringLiteral("il percorso non indica un file");
    return QStringLiteral("accesso negato alla cartella");
}

// A file can be written when it exists and is writable, or when the nearest existing
// folder on its path is writable (the missing folders and the file can be created).
bool Scrivibile(const QString &file)
{
    const QFileInfo info(file);
    if (info.exists())
        return info.isFile() && info.isWritable() && ConPermessoDiScrittura(info);
    QString cartella = info.absolutePath();
    while (!QFileInfo::exists(cartella)) {
        const QString superiore = QFileInfo(cartella).absolutePath();
        if (superiore == cartella)
            return false;
        cartella = superiore;
    }
    const QFileInfo infoCartella(cartella);
    return infoCartella.isDir() && infoCartella.isWritable() &&
           ConPermessoDiScrittura(infoCartella);
}

// Reads value `nome` of one file; invalid when the file or the value is missing.
QVariant ValoreNelFile(const QString &file, const QString &nome)
{
    if (file.isEmpty() || !QFileInfo::exists(file))
        return {};
    QSettings store(file, QSettings::IniFormat);
    store.beginGroup(GruppoImpostazioni);
    return store.value(nome);
}

// The settings file is private to its user: a missing one is created here with access for
// its owner only (exclusively, never through a link planted in its place), and the rewrite
// that follows keeps that mode; one of ours left readable by others by an earlier version
// loses those rights.
void PreparaFilePrivato(const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QByteArray percorso = QFile::encodeName(file);
    const int descrittore =
        ::open(percorso.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descrittore >= 0) {
        ::close(descrittore);
        return;
    }
    struct stat stato;
    if (errno == EEXIST && ::lstat(percorso.constData(), &stato) == 0 && S_ISREG(stato.st_mode) &&
        stato.st_uid == ::geteuid() && (stato.st_mode & 077) != 0)
        ::chmod(percorso.constData(), stato.st_mode & 0700);
    // Any other failure is the write's to report.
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

PostoImpostazioni ScegliPostoImpostazioni(const QString &fileMacchina, const QString &fileUtente)
{
    return {fileUtente, fileMacchina};
}

void ImpostaFileImpostazioni(const QString &percorso, const QString &ripiego)
{
    g_postoImposto = {percorso, percorso.isEmpty() ? QString() : ripiego};
}

PostoImpostazioni PostoAttualeImpostazioni()
{
    if (!g_postoImposto.file.isEmpty())
        return g_postoImposto;
    return ScegliPostoImpostazioni(FileDiAmbito(QSettings::SystemScope),
                                   FileDiAmbito(QSettings::UserScope));
}

QString FileImpostazioni()
{
    return PostoAttualeImpostazioni().file;
}

QString LeggiImpostazione(const QString &nome)
{
    const PostoImpostazioni posto = PostoAttualeImpostazioni();
    QVariant valore = ValoreNelFile(posto.file, nome);
    if (!valore.isValid())
        valore = ValoreNelFile(posto.ripiego, nome);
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
    const QString file = FileImpostazioni();
    if (!Scrivibile(file))
        throw EErroreImpostazioni(
            QStringLiteral("Impossibile scrivere le impostazioni nel file \"%1\": %2.")
                .arg(file, MotivoNonScrivibile(file))
                .toStdString());
    PreparaFilePrivato(file);
    QSettings store(file, QSettings::IniFormat);
    store.beginGroup(GruppoImpostazioni);
    store.setValue(nome, testo);
    store.endGroup();
    store.sync();
    if (store.status() != QSettings::NoError)
        throw EErroreImpostazioni(
            QStringLiteral("Impossibile scrivere il valore %1 nel file \"%2\": %3.")
                .arg(nome, file,
                     store.status() == QSettings::AccessError
                         ? QStringLiteral("accesso negato")
                         : QStringLiteral("il file non ha la forma di un file di impostazioni"))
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

ImpostazioniInMemoria CaricaImpostazioni(const ImpostazioniInMemoria &attuali)
{
    ImpostazioniInMemoria imp = attuali;
    if (ChiaveImpostazioniPresente()) {
        imp.msgAfterCopy = LeggiImpostazione(Impostazione::MsgAfterCopy);
        imp.cfColor = LeggiImpostazione(Impostazione::CFColor);
        imp.altriDatiColor = LeggiImpostazione(Impostazione::AltriDatiColor);
        imp.userText = LeggiImpostazione(Impostazione::UserText);
        imp.userTextColor = LeggiImpostazione(Impostazione::UserTextColor);
    }
    for (auto [testo, quale] : {std::pair{&imp.cfColor, Impostazione::CFColor},
                                std::pair{&imp.altriDatiColor, Impostazione::AltriDatiColor},
                                std::pair{&imp.userTextColor, Impostazione::UserTextColor}})
        if (testo->isEmpty())
            *testo = PredefinitoImpostazione(quale);
    return imp;
}

bool ChiaveImpostazioniPresente()
{
    const PostoImpostazioni posto = PostoAttualeImpostazioni();
    for (const QString &file : {posto.file, posto.ripiego}) {
        if (file.isEmpty() || !QFileInfo::exists(file))
            continue;
        QSettings store(file, QSettings::IniFormat);
        store.beginGroup(GruppoImpostazioni);
        if (!store.childKeys().isEmpty())
            return true;
    }
    return false;
}
