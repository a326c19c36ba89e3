#pragma once

#include <QByteArray>
#include <QList>

// A QR code symbol (ISO/IEC 18004) of a piece of data, as a square of dark and light modules.
// Encoded by libqrencode with error correction level M.
class QrCode
{
public:
    QrCode() = default;
    // An empty symbol (isNull) when the data cannot be encoded.
    static QrCode Encode(const QByteArray &AData);

    bool isNull() const { return FSize == 0; }
    // Modules per side, without the quiet zone.
    int size() const { return FSize; }
    bool isDark(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < FSize && y < FSize && FModules.at(y * FSize + x);
    }

private:
    int FSize = 0;
    QList<bool> FModules;
};
