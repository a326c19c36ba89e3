#pragma once

#include <QPixmap>
#include <QString>

// A picture built into the program (":/builtin/<name>"), read as PNG; a null pixmap when this
// build carries none of that name. Read only when a window needs it, so start-up decodes no
// picture that an installed file replaces anyway.
QPixmap BuiltinPicture(const QString &name);
// Where that picture is, for reading it ahead.
QString BuiltinPicturePath(const QString &name);
