#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The program's installation values (the Windows registry key of the product). An INI store:
// the user's file is read first and written; the system file, which the installation
// writes, answers reads of values the user's file lacks. Opened and closed on every access.
class RegistryStore
{
public:
    explicit RegistryStore(QString userFile = defaultUserFile(),
                           QString systemFile = defaultSystemFile());

    static QString defaultUserFile();
    static QString defaultSystemFile();
    // Makes `file` the system file of stores made from now on (the build tree's own store,
    // which stands in for the installation's); empty returns to the installation's.
    static void setDefaultSystemFile(const QString &file);

    // A value that does not exist reads as empty text or false.
    QString readText(const QString &name) const;
    bool readBool(const QString &name) const;
    // Raises AppError("Unable to write to <file>") when the store cannot be written. The
    // user's file is readable by its owner only.
    void write(const QString &name, const QVariant &value) const;

    const QString &userFile() const { return m_userFile; }

private:
    QVariant read(const QString &name) const;

    QString m_userFile;
    QString m_systemFile;
};

} // namespace platform
