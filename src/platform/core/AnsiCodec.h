#pragma once

#include <QByteArray>
#include <QString>

// The "ANSI code page" of the program: GBK (code page 936) everywhere, so byte budgets of
// Chinese captions stay as they are on a Chinese Windows system.
namespace platform {

QByteArray toAnsi(const QString &text);
QString fromAnsi(const QByteArray &bytes);
// True when the byte starts a two-byte GBK character.
bool isAnsiLeadByte(unsigned char byte);

} // namespace platform
