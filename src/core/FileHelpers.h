#pragma once

// Small file helpers.

#include <QString>

void DeleteFileIfExists(const QString &path);
bool IsFileMissingOrEmpty(const QString &path);
// The whole file as UTF-8; a byte-order mark stays as U+FEFF. Raises AppError when the file
// cannot be read.
QString ReadUtf8TextFile(const QString &path);
