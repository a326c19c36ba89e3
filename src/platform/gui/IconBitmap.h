#pragma once

#include <QString>

namespace platform {

// Draws the program's first icon stretched into a 71 x 74 bitmap in the temporary directory
// ("tmpXXXXXX.bmp") and returns its path; empty text, and no file, when there is no icon.
QString extractIconBitmap(const QString &programPath);

} // namespace platform
