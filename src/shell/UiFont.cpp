#include "shell/UiFont.h"

#include "shell/TvnApplication.h"

QFont UiFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(TvnApplication::uiFontFamilies());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
