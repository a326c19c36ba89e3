#pragma once

#include <QString>

namespace platform {

// Joins a relative name written with '\' or '/' to a base directory. When the exact path does
// not exist, each component is looked up ignoring letter case, so "system\kvNews" and
// "System/KvNews" reach the same file. Components that exist in no case are kept as written.
QString resolvePath(const QString &baseDir, const QString &relative);

// The file name of a program as it lies on this platform ("kvNews" -> "kvNews" on Linux,
// "kvNews.exe" on Windows).
QString programFileName(const QString &baseName);

} // namespace platform
