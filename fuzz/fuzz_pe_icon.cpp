// The icon-group reader of Windows programs on any bytes. What it gives back must be a
// well-formed .ico image: header, one directory entry per image, each image inside the file
// at the offset and with the size its entry gives, the images packed in order.

#include "FuzzSupport.h"

#include "platform/gui/IconExtractor.h"

#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray ico = platform::extractPeIconGroup(fuzz::bytes(data, size));
    if (ico.isEmpty())
        return 0;
    fuzz::check(ico.size() >= 6, "icon header");
    const auto u16 = [&ico](qsizetype at) { return qFromLittleEndian<quint16>(ico.constData() + at); };
    const auto u32 = [&ico](qsizetype at) { return qFromLittleEndian<quint32>(ico.constData() + at); };
    fuzz::check(u16(0) == 0 && u16(2) == 1, "icon header reserved and type");
    const int count = u16(4);
    fuzz::check(count > 0, "at least one image");
    const qsizetype directoryEnd = 6 + 16 * qsizetype(count);
    fuzz::check(ico.size() >= directoryEnd, "directory inside the file");
    qsizetype expected = directoryEnd;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * i;
        const quint32 bytes = u32(entry + 8), offset = u32(entry + 12);
        fuzz::check(bytes > 0, "image not empty");
        fuzz::check(offset == expected, "images packed in order");
        expected += bytes;
        fuzz::check(expected <= ico.size(), "image inside the file");
    }
    fuzz::check(expected == ico.size(), "nothing after the last image");
    return 0;
}
