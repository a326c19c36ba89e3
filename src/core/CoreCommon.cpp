/*
 * Holds the core helpers that need only Qt Core: where program and data files live, value
 * conversions, file reading, the INI settings file and the installation store, service addresses,
 * a millisecond tick counter and running processes. Two process-wide overrides steer every path
 * helper. ProgramPath and SettingsFilePath follow the program directory, which falls back to the
 * install directory, which falls back to the executable's folder. Settings are read through
 * QSettings, but values it would split or cut are read again as raw text. TakeStartTick stores the
 * start tick once and StartTick reads it back.
 */
#include "core/CoreCommon.h"

#include "core/DataFolder.h"

#include "platform/core/AnsiCodec.h"
#include "platform/core/AppError.h"
#include "platform/core/PathResolver.h"
#include "platform/core/Processes.h"
#include "platform/core/RegistryStore.h"
#include "platform/core/SaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>

#include <time.h>

namespace {

// This is empty until SetProgramDirectory gives a folder. While it is empty, the install directory
// is used.
QString &programDirectoryOverride()
{
    static QString directory;
    return directory;
}

// Empty means the folder of the running executable is used.
QString &installDirectoryOverride()
{
    static QString directory;
    return directory;
}

// The value text of a key as the file has it, for values QSettings would take apart.
QString rawIniValue(const QString &file, const QString &section, const QString &key)
{
    // A file that cannot be opened reads as no value, the same as a missing key.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Lines are split only at '\n'. A '\r' left by Windows line ends is removed by trimmed()
    // below.
    const QStringList lines = QString(decoder.decode(in.readAll())).split(QLatin1Char('\n'));
    bool inSection = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Section names match without regard to case. Every header line resets the flag, so a
            // key is looked for only inside a matching section.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The eq > 0 test skips lines without '=' and lines whose key is empty. The first matching
        // key is returned, so a repeat later in the file is ignored.
        if (inSection && eq > 0
            && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

quint32 &startTickValue()
{
    static quint32 tick = 0;
    return tick;
}

} // namespace

// ---- program files -------------------------------------------------------------------------

QString InstallDirectory()
{
    // Setting an empty override goes back to the executable's folder. Either way the result ends
    // with a slash.
    const QString dir = installDirectoryOverride();
    return WithTrailingSlash(dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir);
}

void SetInstallDirectory(const QString &directory)
{
    installDirectoryOverride() = directory;
}

QString ProgramDirectory()
{
    const QString dir = programDirectoryOverride();
    // Only the override needs a slash added here, because InstallDirectory already returns one.
    return dir.isEmpty() ? InstallDirectory() : WithTrailingSlash(dir);
}

void SetProgramDirectory(const QString &directory)
{
    programDirectoryOverride() = directory;
}

QString ProgramPath(const QString &relative)
{
    return platform::resolvePath(ProgramDirectory(), relative);
}

QString ExecutablePath(const QString &relative)
{
    // The data copy leaves executables out (see seed), so a relative program may exist only in the
    // install directory. It is taken from the program directory when it exists there, else from
    // the install directory when it exists there. Otherwise the program-directory path is returned
    // so a missing-file message names it. When both directories are the same, only the first path
    // is checked.
    const QString data = ProgramPath(relative);
    if (QFileInfo(data).isFile() || ProgramDirectory() == InstallDirectory())
        return data;
    const QString installed = platform::resolvePath(InstallDirectory(), relative);
    return QFileInfo(installed).isFile() ? installed : data;
}

QString SettingsFilePath()
{
    return ProgramPath(QStringLiteral("System/NewSendConfig.ini"));
}

// ---- conversions ---------------------------------------------------------------------------

int VariantToInt(const QVariant &value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok, 10);
    return ok ? number : 0;
}

QString VariantToText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

bool VariantToBool(const QVariant &value)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0.0;
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return false;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        return number != 0.0;
    throw AppError(QStringLiteral("'%1' is not a valid Boolean value").arg(value.toString()));
}

// ---- files ---------------------------------------------------------------------------------

void DeleteFileIfExists(const QString &path)
{
    // No file is locked against deletion here; other failures pass silently.
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

bool IsFileMissingOrEmpty(const QString &path)
{
    const QFileInfo info(path);
    // A missing path and a zero-byte file both answer true.
    return !info.exists() || info.size() == 0;
}

QString ReadUtf8TextFile(const QString &path)
{
    QFile file(path);
    // Unlike the settings readers, an unreadable file raises AppError with the path and the
    // system's reason, rather than giving an empty text.
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // A byte-order mark stays in the text as U+FEFF; callers see the file as it is.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(file.readAll());
}

// ---- settings file and installation values -------------------------------------------------

QVariant ReadSettingsValue(const QString &settingsFile, const QString &section,
                           const QString &key, const QVariant &defaultValue)
{
    // Without the file, the default comes back as given.
    if (!QFileInfo::exists(settingsFile))
        return defaultValue;
    const QSettings settings(settingsFile, QSettings::IniFormat);
    const QVariant value = settings.value(section + QLatin1Char('/') + key, defaultValue);
    // QSettings reads an unquoted value holding commas as a list and cuts it at ";"; the
    // file, written by hand as a Windows profile is, means the whole text.
    if (value.typeId() == QMetaType::QStringList)
        return rawIniValue(settingsFile, section, key);
    // For example, name=a;b comes back from QSettings as "a", so the raw text "a;b" is returned
    // instead. A value starting with a quote keeps what QSettings read.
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
    // A failed save becomes an AppError naming the file, so a lost write is not silent.
    if (!platform::saveIniValue(settingsFile, section + QLatin1Char('/') + key, value))
        throw AppError(QStringLiteral("Unable to write to %1").arg(settingsFile));
}

int ReadSkinIndex(const QString &settingsFile)
{
    const int index = VariantToInt(
        ReadSettingsValue(settingsFile, QStringLiteral("Skin"), QStringLiteral("index"), 1));
    // Skins run from 1 to 6. A missing or non-numeric value, or one out of range such as 0 or 7,
    // gives skin 1.
    return index >= 1 && index <= 6 ? index : 1;
}

int ReadSkinIndex()
{
    return ReadSkinIndex(SettingsFilePath());
}

void WriteSkinIndex(const QString &settingsFile, int index)
{
    // No range check is made here. Any index is written, and ReadSkinIndex falls back to 1 when
    // reading it.
    WriteSettingsValue(settingsFile, QStringLiteral("Skin"), QStringLiteral("index"), index);
}

void WriteSkinIndex(int index)
{
    WriteSkinIndex(SettingsFilePath(), index);
}

QString ReadInstalledVersion(const QString &storeFile)
{
    // Reads Ver from the given store file; the overload below reads the default store.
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
    // Any skin outside 2 to 6 shows img1.png, matching the reader's fallback to skin 1.
    const int n = skin >= 2 && skin <= 6 ? skin : 1;
    return ProgramPath(QStringLiteral("System/Skin/img%1.png").arg(n));
}

// ---- versions and text ---------------------------------------------------------------------

bool IsNewerVersion(const QString &candidate, const QString &installed)
{
    const QStringList mine = candidate.split(QLatin1Char('.'));
    const QStringList theirs = installed.split(QLatin1Char('.'));
    for (int i = 0; i < theirs.size(); ++i) {
        if (i >= mine.size())
            return false;
        bool okMine = false, okTheirs = false;
        const qlonglong a = mine.at(i).trimmed().toLongLong(&okMine, 10);
        const qlonglong b = theirs.at(i).trimmed().toLongLong(&okTheirs, 10);
        if (!okMine || !okTheirs)
            return false;
        if (a != b)
            return a > b;
    }
    return false;
}

QString CutToAnsiBytes(const QString &text, int limit)
{
    const QByteArray bytes = platform::toAnsi(text);
    if (bytes.size() <= limit)
        return text;
    if (limit <= 0)
        return {};
    // Walk character starts so a trail byte that looks like a lead byte is not misread.
    int keep = 0;
    int at = 0;
    while (at < bytes.size()) {
        const int width =
            platform::isAnsiLeadByte(uchar(bytes.at(at))) && at + 1 < bytes.size() ? 2 : 1;
        if (at + width > limit)
            break;
        at += width;
        keep = at;
    }
    return platform::fromAnsi(bytes.left(keep));
}

// ---- service address and ticks -------------------------------------------------------------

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
    // An empty or blank value in the settings file falls through to the store, so writing an empty
    // value there does not clear the address.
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

quint32 TickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 5 s and 250000000 ns give 5250 ms. The 64-bit total is cut to 32 bits, so the
    // count wraps about every 49.7 days.
    const quint64 ms = quint64(now.tv_sec) * 1000u + quint64(now.tv_nsec) / 1000000u;
    return quint32(ms);
}

quint32 StartTick()
{
    return startTickValue();
}

void TakeStartTick()
{
    // Until this runs, StartTick answers 0.
    startTickValue() = TickCount();
}

int UsageMinutes(quint32 startTick, quint32 nowTick)
{
    // Unsigned subtraction keeps the true span when the counter wrapped once.
    const quint32 elapsed = nowTick - startTick;
    // Whole minutes are rounded down, and a span under a minute counts as 1. So 59999 ms gives 1
    // and 150000 ms gives 2.
    const int minutes = int(elapsed / 1000u / 60u);
    return minutes == 0 ? 1 : minutes;
}

// ---- processes -----------------------------------------------------------------------------

bool IsProcessRunning(const QString &executableName)
{
    return platform::isProcessRunning(executableName);
}

void RunHiddenAndWait(const QString &program, const QStringList &arguments,
                      const QString &workingDirectory)
{
    platform::runAndWait(program, arguments, workingDirectory);
}

bool RunInstaller(const QString &packagePath, int timeoutMs)
{
    // A run counts only when it started, finished, did not crash and exited with 0.
    const auto ran = [](const platform::RunOutcome &outcome) {
        return outcome.started && outcome.finished && !outcome.crashed && outcome.exitCode == 0;
    };
    const QFileInfo package(packagePath);
    const QString folder = package.absolutePath();
    bool ok = false;
    // A missing package leaves ok false without raising.
    if (package.exists())
        ok = ran(platform::runAndWait(package.absoluteFilePath(), {}, folder, timeoutMs));
    const QString batch = platform::resolvePath(folder, QStringLiteral("注册.bat"));
    // The batch in the package's folder runs even after the package failed. The result is true
    // only when the package ran well and the batch, where present, ran well too.
    if (QFileInfo::exists(batch))
        ok = ran(platform::runAndWait(batch, {}, folder, timeoutMs)) && ok;
    return ok;
}
