#pragma once

// Records the addresses that the program hands to the desktop (QDesktopServices) instead of
// opening them. A test that includes this header also includes "moc_indirizzi_di_prova.cpp".

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class RegistroIndirizzi : public QObject
{
    Q_OBJECT

public:
    // Takes over the given URL schemes until destroyed.
    explicit RegistroIndirizzi(const QStringList &schemi = {QStringLiteral("http"),
                                                            QStringLiteral("https"),
                                                            QStringLiteral("mailto"),
                                                            QStringLiteral("file")})
        : m_schemi(schemi)
    {
        for (const QString &schema : m_schemi)
            QDesktopServices::setUrlHandler(schema, this, "Apri");
    }
    ~RegistroIndirizzi() override
    {
        for (const QString &schema : m_schemi)
            QDesktopServices::unsetUrlHandler(schema);
    }

    // Each opened address as the user would read it (spaces not encoded).
    QStringList Testi() const
    {
        QStringList testi;
        for (const QUrl &url : aperti)
            testi << url.toString();
        return testi;
    }

    QList<QUrl> aperti;

public slots:
    void Apri(const QUrl &indirizzo) { aperti.append(indirizzo); }

private:
    QStringList m_schemi;
};
