#include "platform/SaveFile.h"

#include "platform/IniText.h"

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
    if (QFileInfo::exists(path)) {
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
    return saveWholeFile(path, withIniValue(text, key, iniValueText(value)), error);
}

} // namespace platform
