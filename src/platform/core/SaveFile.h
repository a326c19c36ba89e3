#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

// The one way data files are written: the new content goes to a temporary file beside the
// target, which replaces the target only when everything was written. On failure (a full
// disk, a file-size limit, no permission) the target is untouched, no temporary file is
// left, and `error` (when given) says why.
bool saveWholeFile(const QString &path, const QByteArray &content, QString *error = nullptr);

// Sets one key ("Section/key") of an INI file, written whole through saveWholeFile: only that
// key's value changes in the file's text (see withIniValue), everything else is kept byte for
// byte. The file is created when missing. Returns false, the file untouched, when it cannot
// be read or written.
bool saveIniValue(const QString &path, const QString &key, const QVariant &value,
                  QString *error = nullptr);

} // namespace platform
