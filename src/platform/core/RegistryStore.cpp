/*
 * Reads named INI values from the user's file, falling back to the system file, and writes only to
 * the user's file. No QSettings object is kept between calls: each read opens the files afresh and
 * each write edits the user's text through saveIniValue. The constructor's default arguments are
 * evaluated at each construction, so setDefaultSystemFile affects only stores built after it.
 */
#include "platform/core/RegistryStore.h"

#include "platform/core/AppError.h"
#include "platform/core/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

RegistryStore::RegistryStore(QString userFile, QString systemFile)
    : m_userFile(std::move(userFile)), m_systemFile(std::move(systemFile))
{
}

QString RegistryStore::defaultUserFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/TvN/TvN.ini");
}

namespace {
QString &systemFileOverride()
{
    static QString file;
    return file;
}
} // namespace

void RegistryStore::setDefaultSystemFile(const QString &file)
{
    systemFileOverride() = file;
}

QString RegistryStore::defaultSystemFile()
{
    if (!systemFileOverride().isEmpty())
        return systemFileOverride();
    // Where the installation writes it: <sysconfdir>/xdg/TvN/TvN.ini of the configured prefix
    // (/etc/xdg/TvN/TvN.ini for /usr).
    return QStringLiteral(TVN_SYSTEM_STORE_FILE);
}

QVariant RegistryStore::read(const QString &name) const
{
    // The user's file comes first, so a key present in both files reads the user's value.
    for (const QString &file : {m_userFile, m_systemFile}) {
        if (file.isEmpty() || !QFileInfo::exists(file))
            continue;
        const QSettings store(file, QSettings::IniFormat);
        const QVariant value = store.value(name);
        // An invalid value means this file lacks the key; a key found only in the system file
        // falls through to it.
        if (value.isValid())
            return value;
    }
    return {};
}

QString RegistryStore::readText(const QString &name) const
{
    return read(name).toString();
}

bool RegistryStore::readBool(const QString &name) const
{
    const QVariant value = read(name);
    bool numeric = false;
    // E.g. "1" or " 2 " read true and "0" false; non-numbers are true only for "true" in any case,
    // so "yes" and a missing value read false.
    const int number = value.toString().trimmed().toInt(&numeric);
    if (numeric)
        return number != 0;
    return value.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void RegistryStore::write(const QString &name, const QVariant &value) const
{
    // The store holds the remembered login: only its owner may read it. A new file is made
    // private before anything is written to it; the whole-file save keeps its permissions.
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QDir().mkpath(QFileInfo(m_userFile).absolutePath());
    // NewOnly fails if the file appears meanwhile; any failure here is left for saveIniValue to
    // report.
    if (!QFileInfo::exists(m_userFile)) {
        QFile created(m_userFile);
        if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            created.close();
    }
    if (!saveIniValue(m_userFile, name, value))
        throw AppError(QStringLiteral("Unable to write to %1").arg(m_userFile));
    // Reapplied after every write, so an existing file with wider permissions also becomes
    // owner-only.
    QFile::setPermissions(m_userFile, ownerOnly);
}

} // namespace platform
