/*
 * Reads named settings from a user INI file first and a system INI file second, and writes only to
 * the user file. read returns the first valid value found; readText and readBool interpret that
 * value. write edits the user file's text through saveIniValue and raises AppError when that
 * fails.
 */
#include "platform/RegistryStore.h"

#include "platform/AppError.h"
#include "platform/SaveFile.h"

#include <QDir>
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

QString RegistryStore::defaultSystemFile()
{
    // Where the installation writes it: <sysconfdir>/xdg/TvN/TvN.ini of the configured prefix
    // (/etc/xdg/TvN/TvN.ini for /usr).
    return QStringLiteral(TVN_SYSTEM_STORE_FILE);
}

QVariant RegistryStore::read(const QString &name) const
{
    // The user file wins over the system one. An empty path or a file that does not exist is
    // skipped, so QSettings is only opened on files that are present.
    for (const QString &file : {m_userFile, m_systemFile}) {
        if (file.isEmpty() || !QFileInfo::exists(file))
            continue;
        const QSettings store(file, QSettings::IniFormat);
        const QVariant value = store.value(name);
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
    // Numeric text counts as true when it is non-zero: " 2 " gives true, "0" gives false. Any
    // other text is true only for "true" in any letter case, so a missing value, which reads as
    // empty text, is false.
    const int number = value.toString().trimmed().toInt(&numeric);
    if (numeric)
        return number != 0;
    return value.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void RegistryStore::write(const QString &name, const QVariant &value) const
{
    // The user file's folder is created first, so the first write on a fresh account can create
    // the file.
    QDir().mkpath(QFileInfo(m_userFile).absolutePath());
    if (!saveIniValue(m_userFile, name, value))
        throw AppError(QStringLiteral("Unable to write to %1").arg(m_userFile));
}

} // namespace platform
