/*
 * Builds a font from the platform's UI families at the given pixel size, bold on request.
 */
#include "shell/UiFont.h"

#include "platform/core/UiFontFamilies.h"

QFont UiFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(platform::uiFontFamilies());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
