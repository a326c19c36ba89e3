#include "shell/BuiltinPicture.h"

#include <QImageReader>

QPixmap BuiltinPicture(const QString &name)
{
    QImageReader reader(QStringLiteral(":/builtin/") + name, "png");
    // PNG only: probing would load every image format plugin at start-up.
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
