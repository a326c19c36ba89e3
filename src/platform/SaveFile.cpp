#include "platform/SaveFile.h"

#include <QSaveFile>

namespace platform {

bool saveWholeFile(const QString &path, const QByteArray &content, QString *error)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok && file.write(content) != content.size()) {
        ok = false;
        file.cancelWriting();
    }
    if (ok)
        ok = file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

} // namespace platform
