#pragma once

#include <stdexcept>
#include <string>

#include <QString>

// The program's exception classes. The exception report recognises them by class name, so
// they live in the global namespace and are never renamed. Messages are UTF-8.

// Base of the program's own exceptions: a message and an optional help context (0: none).
class EccezioneVelmora : public std::runtime_error
{
public:
    explicit EccezioneVelmora(const QString &messaggio, int helpContext = 0)
        : std::runtime_error(messaggio.toStdString()), m_helpContext(helpContext)
    {
    }
    explicit EccezioneVelmora(const std::string &messaggio, int helpContext = 0)
        : std::runtime_error(messaggio), m_helpContext(helpContext)
    {
    }
    explicit EccezioneVelmora(const char *messaggio, int helpContext = 0)
        : std::runtime_error(messaggio), m_helpContext(helpContext)
    {
    }

    QString Messaggio() const { return QString::fromUtf8(what()); }
    int HelpContext() const { return m_helpContext; }

private:
    int m_helpContext;
};

// A command refused the user's input; the report shows the message as it is.
class EMyException : public EccezioneVelmora
{
public:
    using EccezioneVelmora::EccezioneVelmora;
};

// A text could not be converted to a number, date or colour.
class EConvertError : public EccezioneVelmora
{
public:
    using EccezioneVelmora::EccezioneVelmora;
};

// A masked field was left with a text that does not satisfy its mask.
class EDBEditError : public EccezioneVelmora
{
public:
    using EccezioneVelmora::EccezioneVelmora;
};

// A file could not be opened, read or written; the message names the file and why.
class EInOutError : public EccezioneVelmora
{
public:
    using EccezioneVelmora::EccezioneVelmora;
};
