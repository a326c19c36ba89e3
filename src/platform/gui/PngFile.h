#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Reads a PNG file or resource without probing the format: probing would load every image
// format plugin, which costs start-up time. A null image when it cannot be read; `error`
// (when given) then says why. A picture preloaded below is taken from there, once.
QImage readPng(const QString &fileName, QString *error = nullptr);

// Decodes the PNG pictures `listFiles` names on a thread of its own while the caller goes on
// building its window; readPng then takes each from there (waiting for it when it is not ready
// yet) instead of reading the file again. A picture that failed to decode is read again by
// readPng, which then says why. Called once, at start-up; later calls do nothing.
void preloadPngs(std::function<QStringList()> listFiles);

// Frees what was preloaded and never asked for.
void dropPreloadedPngs();

} // namespace platform
