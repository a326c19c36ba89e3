#pragma once

#include <QImage>
#include <QString>

namespace platform {

// Reads a PNG file or resource without probing the format: probing would load every image
// format plugin, which costs start-up time. A null image when it cannot be read; `error`
// (when given) then says why.
QImage readPng(const QString &fileName, QString *error = nullptr);

} // namespace platform
