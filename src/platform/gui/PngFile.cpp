#include "platform/gui/PngFile.h"

#include <QImageReader>

namespace platform {

QImage readPng(const QString &fileName, QString *error)
{
    QImageReader reader(fileName, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

} // namespace platform
