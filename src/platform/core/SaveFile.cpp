#include "platform/core/SaveFile.h"

#include "platform/core/IniText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    // The file's own text is edited, not rebuilt through QSettings, which would drop its
    // comments and cut hand-written values at ";".
    QByteArray text;
    const QFileInfo before(path);
    const QDateTime oldTime = before.exists() ? before.lastModified() : QDateTime();
    if (before.exists()) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            if (error)
                *error = in.errorString();
            return false;
        }
        text = in.readAll();
        if (in.error() != QFileDevice::NoError) {
            if (error)
                *error = in.errorString();
            return false;
        }
    }
    const QByteArray changed = withIniValue(text, key, iniValueText(value));
    if (!saveWholeFile(path, changed, error))
        return false;
    // QSettings keeps a process-wide copy of each file and reads it again only when its size or
    // time (in milliseconds) changed: a value of the same length written within the same
    // millisecond would stay unseen by this process's readers.
    const QFileInfo after(path);
    if (oldTime.isValid() && changed.size() == text.size()
        && after.lastModified() <= oldTime) {
        QFile file(path);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(oldTime.addMSecs(1), QFileDevice::FileModificationTime);
    }
    return true;
}

} // namespace platform
