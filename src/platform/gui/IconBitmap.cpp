/*
 * Extracts a program's icon, reserves a unique temporary .bmp name, and paints the icon stretched
 * onto a white 71 x 74 canvas saved under that name.
 */
#include "platform/gui/IconBitmap.h"

#include "platform/gui/IconExtractor.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>

namespace platform {

QString extractIconBitmap(const QString &programPath)
{
    const QImage icon = extractProgramIcon(programPath);
    if (icon.isNull())
        return {};

    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/tmpXXXXXX.bmp"));
    // The file must outlive temp, since its path is the result the caller receives.
    temp.setAutoRemove(false);
    if (!temp.open())
        return {};
    const QString name = temp.fileName();
    temp.close();

    QImage bitmap(71, 74, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, 71, 74), icon);
    painter.end();
    if (!bitmap.save(name, "BMP")) {
        QFile::remove(name);
        return {};
    }
    return name;
}

} // namespace platform
