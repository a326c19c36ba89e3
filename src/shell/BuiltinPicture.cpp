#include "shell/BuiltinPicture.h"

#include "platform/gui/PngFile.h"

QPixmap BuiltinPicture(const QString &name)
{
    return QPixmap::fromImage(platform::readPng(QStringLiteral(":/builtin/") + name));
}
