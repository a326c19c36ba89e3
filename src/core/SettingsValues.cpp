#include "core/SettingsValues.h"

#include "core/Conversions.h"
#include "core/ProgramFiles.h"
#include "platform/core/AppError.h"
#include "platform/core/RegistryStore.h"
#include "platform/core/SaveFile.h"

#include <QFile>
#include <QSettings>
#include <QStringDecoder>

namespace {

// The value text of a key as the file has it, for values QSettings would take apart.
QString rawIniValue(const QString &file, const QString &section, const QString &key)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QStringList lines = QString(decoder.decode(in.readAll())).split(QLatin1Char('\n'));
    bool inSection = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0
            && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

QVariant ReadSettingsValue(const QString &settingsFile, const QString &section,
                           const QString &key, const QVariant &defaultValue)
{
    if (!QFileInfo::exists(settingsFile))
        return defaultValue;
    const QSettings settings(settingsFile, QSettings::IniFormat);
    const QVariant value = settings.value(section + QLatin1Char('/') + key, defaultValue);
    // QSettings reads an unquoted value holding commas as a list and cuts it at ";"; the
    // file, written by hand as a Windows profile is, means the whole text.
    if (value.typeId() == QMetaType::QStringList)
        return rawIniValue(settingsFile, section, key);
    if (value.isValid() && value.typeId() == QMetaType::QString) {
        const QString raw = rawIniValue(settingsFile, section, key);
        if (raw.contains(QLatin1Char(';')) && !raw.startsWith(QLatin1Char('"')))
            return raw;
    }
    return value;
}

void WriteSettingsValue(const QString &settingsFile, const QString &section, const QString &key,
                        const QVariant &value)
{
    if (!platform::saveIniValue(settingsFile, section + QLatin1Char('/') + key, value))
        throw AppError(QStringLiteral("Unable to write to %1").arg(settingsFile));
}

int ReadSkinIndex(const QString &settingsFile)
{
    const int index = VariantToInt(
        ReadSettingsValue(settingsFile, QStringLiteral("Skin"), QStringLiteral("index"), 1));
    return index >= 1 && index <= 6 ? index : 1;
}

int ReadSkinIndex()
{
    return ReadSkinIndex(SettingsFilePath());
}

void WriteSkinIndex(const QString &settingsFile, int index)
{
    WriteSettingsValue(settingsFile, QStringLiteral("Skin"), QStringLiteral("index"), index);
}

void WriteSkinIndex(int index)
{
    WriteSkinIndex(SettingsFilePath(), index);
}

QString ReadInstalledVersion(const QString &storeFile)
{
    return platform::RegistryStore(storeFile).readText(QStringLiteral("Ver"));
}

QString ReadInstalledVersion()
{
    return platform::RegistryStore().readText(QStringLiteral("Ver"));
}

QString VersionCaption(const QString &storeFile)
{
    return QStringLiteral("版本号：%1").arg(ReadInstalledVersion(storeFile));
}

QString VersionCaption()
{
    return QStringLiteral("版本号：%1").arg(ReadInstalledVersion());
}

QString SkinPictureFile(int skin)
{
    const int n = skin >= 2 && skin <= 6 ? skin : 1;
    return ProgramPath(QStringLiteral("System/Skin/img%1.png").arg(n));
}

namespace {

// The settings file's value, else the one an administrator put into the installation store
// (/etc/xdg/TvN/TvN.ini, section Service), which reaches users whose settings were copied
// before. No built-in address: without one the online parts stay off.
QString serviceSetting(const char *key)
{
    const QString url
        = ReadSettingsValue(SettingsFilePath(), QStringLiteral("Service"), QLatin1String(key))
              .toString()
              .trimmed();
    if (!url.isEmpty())
        return url;
    return platform::RegistryStore()
        .readText(QStringLiteral("Service/") + QLatin1String(key))
        .trimmed();
}

} // namespace

QString ServiceBaseUrl()
{
    return serviceSetting("WebUrl");
}

QString DownloadBaseUrl()
{
    return serviceSetting("DownloadUrl");
}
