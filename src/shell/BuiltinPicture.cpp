/*
 * Maps a name to its path under :/builtin/ and decodes that PNG into a pixmap.
 */
#include "shell/BuiltinPicture.h"

#include "platform/gui/PngFile.h"

QPixmap BuiltinPicture(const QString &name)
{
    return QPixmap::fromImage(platform::readPng(BuiltinPicturePath(name)));
}

QString BuiltinPicturePath(const QString &name)
{
    return QStringLiteral(":/builtin/") + name;
}
