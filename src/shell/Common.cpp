#include "shell/Common.h"

#include "platform/AnsiCodec.h"
#include "platform/AppError.h"
#include "platform/IconExtractor.h"
#include "platform/PathResolver.h"
#include "platform/Processes.h"
#include "platform/RegistryStore.h"
#include "platform/ShellOpen.h"
#include "shell/DisableMenu.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTemporaryFile>

namespace {

QString &programDirectoryOverride()
{
    static QString directory;
    return directory;
}

} // namespace

// ---- program files -------------------------------------------------------------------------

QString ProgramDirectory()
{
    QString dir = programDirectoryOverride();
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

void SetProgramDirectory(const QString &directory)
{
    programDirectoryOverride() = directory;
}

QString ProgramPath(const QString &relative)
{
    return platform::resolvePath(ProgramDirectory(), relative);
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
    return !info.exists() || info.size() == 0;
}

QString ReadUtf8TextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // A byte-order mark stays in the text as U+FEFF; callers see the file as it is.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(file.readAll());
}

QString ExtractIconBitmap(const QString &programPath)
{
    const QImage icon = platform::extractProgramIcon(programPath);
    if (icon.isNull())
        return {};

    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/tmpXXXXXX.bmp"));
    temp.setAutoRemove(false);
    if (!temp.open())
        return {};
    const QString name = temp.fileName();
    temp.close();

    QImage bitmap(71, 74, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, 71, 74), icon);
    painter.end();
    if (!bitmap.save(name, "BMP")) {
        QFile::remove(name);
        return {};
    }
    return name;
}

// ---- settings file and installation values -------------------------------------------------

QVariant ReadSettingsValue(const QString &settingsFile, const QString &section,
                           const QString &key, const QVariant &defaultValue)
{
    if (!QFileInfo::exists(settingsFile))
        return defaultValue;
    const QSettings settings(settingsFile, QSettings::IniFormat);
    return settings.value(section + QLatin1Char('/') + key, defaultValue);
}

void WriteSettingsValue(const QString &settingsFile, const QString &section, const QString &key,
                        const QVariant &value)
{
    const QFileInfo info(settingsFile);
    // QSettings would silently keep a value it cannot store; say so instead.
    if ((info.exists() && !info.isWritable())
        || (!info.exists() && !QFileInfo(info.absolutePath()).isWritable()))
        throw AppError(QStringLiteral("Unable to write to %1").arg(settingsFile));
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.setValue(section + QLatin1Char('/') + key, value);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw AppError(QStringLiteral("Unable to write to %1").arg(settingsFile));
}

int ReadSkinIndex(const QString &settingsFile)
{
    const int index =
        VariantToInt(ReadSettingsValue(settingsFile, QStringLiteral("Skin"), QStringLiteral("index"), 1));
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

// ---- skins ---------------------------------------------------------------------------------

QString SkinPictureFile(int skin)
{
    const int n = skin >= 2 && skin <= 6 ? skin : 1;
    return ProgramPath(QStringLiteral("System/Skin/img%1.png").arg(n));
}

void ApplySkinPicture(const QPixmap &picture, QLabel *imageA, QLabel *imageB)
{
    for (QLabel *image : {imageA, imageB}) {
        if (!image)
            continue;
        image->setPixmap(picture);
        image->setScaledContents(true);
    }
}

void LoadSkinPicture(int skin, QLabel *imageA, QLabel *imageB)
{
    const QString file = SkinPictureFile(skin);
    if (!QFileInfo::exists(file))
        return;
    QImageReader reader(file, "png");
    // Skin pictures are PNG; probing would load every image format plugin.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        throw AppError(QStringLiteral("%1: %2").arg(file, reader.errorString()));
    // Converted in place: a second full-size copy of the picture costs start-up time.
    const QPixmap picture = QPixmap::fromImage(std::move(image));
    for (QLabel *label : {imageA, imageB}) {
        if (label)
            label->setPixmap(picture);
    }
}

// ---- dialogs and pages ---------------------------------------------------------------------

void ShowWarning(const QString &message)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("提示"), message, QMessageBox::Ok);
    box.exec();
}

Answer AskQuestion(const QString &message, bool withCancel, int defaultButton)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), message);
    QList<QPushButton *> buttons{box.addButton(QMessageBox::Yes), box.addButton(QMessageBox::No)};
    if (withCancel)
        buttons.append(box.addButton(QMessageBox::Cancel));
    const int index = defaultButton >= 2 && defaultButton <= 4 ? defaultButton - 1 : 0;
    box.setDefaultButton(buttons.value(index, buttons.first()));
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    if (clicked == QMessageBox::Yes)
        return Answer::Yes;
    if (clicked == QMessageBox::No)
        return Answer::No;
    return Answer::Cancel;
}

void ShowPageOnly(QStackedWidget *pages, int page)
{
    if (pages && page >= 0 && page < pages->count())
        pages->setCurrentIndex(page);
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

// ---- processes -----------------------------------------------------------------------------

bool IsProcessRunning(const QString &executableName)
{
    return platform::isProcessRunning(executableName);
}

void RunHiddenAndWait(const QString &commandLine)
{
    platform::runHiddenAndWait(commandLine);
}

void RunInstaller(const QString &packagePath)
{
    const QString previous = QDir::currentPath();
    const QFileInfo package(packagePath);
    QDir::setCurrent(package.absolutePath());
    const auto quoted = [](const QString &path) { return QLatin1Char('"') + path + QLatin1Char('"'); };
    if (package.exists())
        RunHiddenAndWait(quoted(package.absoluteFilePath()));
    const QString batch =
        platform::resolvePath(package.absolutePath(), QStringLiteral("注册.bat"));
    if (QFileInfo::exists(batch))
        RunHiddenAndWait(quoted(batch));
    QDir::setCurrent(previous);
}

void ShellOpen(const QString &target)
{
    platform::shellOpen(target);
}

// ---- context menus -------------------------------------------------------------------------

void DisableContextMenu(QWidget *control)
{
    TDisableMenu::instance().DisableMenu(control);
}
