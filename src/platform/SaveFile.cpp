#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

namespace platform {

bool saveWholeFile(const QString &path, const QByteArray &content, QString *error)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    // Small content stays in Qt's buffer until commit(), whose own final write failure goes
    // unnoticed in Qt 6.4: the short file would replace the target. Flushing here makes every
    // byte reach the disk, or fail, before the rename.
    if (ok && (file.write(content) != content.size() || !file.flush()
               || file.error() != QFileDevice::NoError))
        ok = false;
    if (ok) {
        ok = file.commit();
    } else if (file.isOpen()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        file.commit(); // only discards the temporary file
        return false;
    }
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

bool saveIniValue(const QString &path, const QString &key, const QVariant &value,
                  QString *error)
{
    // QSettings edits a private copy; its own save would share QSaveFile's blind spot.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        if (error)
            *error = scratch.errorString();
        return false;
    }
    const QString copy = scratch.filePath(QStringLiteral("edit.ini"));
    if (QFileInfo::exists(path) && !QFile::copy(path, copy)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    {
        QSettings settings(copy, QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            if (error)
                *error = QStringLiteral("cannot write %1").arg(copy);
            return false;
        }
    }
    QFile edited(copy);
    if (!edited.open(QIODevice::ReadOnly)) {
        if (error)
            *error = edited.errorString();
        return false;
    }
    return saveWholeFile(path, edited.readAll(), error);
}

} // namespace platform
