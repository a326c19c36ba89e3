#pragma once

#include <QStringList>

namespace platform {

// The font families every window asks for: the Windows face first, then the simplified-Chinese
// Noto face, so Chinese is drawn with simplified shapes whatever the locale.
inline QStringList uiFontFamilies()
{
    return {QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
            QStringLiteral("Noto Sans CJK SC")};
}

} // namespace platform
