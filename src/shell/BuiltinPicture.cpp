#include "shell/BuiltinPicture.h"

#include "platform/PngFile.h"

QPixmap BuiltinPicture(const QString &name)
{
    return QPixmap::fromImage(platform::readPng(QStringLiteral(":/builtin/") + name));
}
