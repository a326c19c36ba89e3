#pragma once

#include <QImage>
#include <QString>

namespace platform {

// The first icon of a program: the first icon group of a Windows program's resources (the
// largest image of that group), or the Icon= of a .desktop entry. A null image when the file
// is missing, unreadable or has no icon.
QImage extractProgramIcon(const QString &path);

// The first icon group of a PE file as the bytes of an .ico file; empty when there is none.
QByteArray extractPeIconGroup(const QByteArray &peFile);

} // namespace platform
