#pragma once

#include <QFont>

// The 14-pixel "微软雅黑" of the window chrome, falling back to the simplified-Chinese Noto
// face so the Chinese shapes are right in every locale.
QFont UiFont(int pixelSize, bool bold = false);
