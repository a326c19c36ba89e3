#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The one way data files are written: the new content goes to a temporary file beside the
// target, which replaces the target only when everything was written. On failure the target
// is untouched, no temporary file is left, and `error` (when given) says why.
bool saveWholeFile(const QString &path, const QByteArray &content, QString *error = nullptr);

} // namespace platform
