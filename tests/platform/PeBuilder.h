#pragma once

#include <QByteArray>
#include <QColor>
#include <QtEndian>

// A minimal 32-bit Windows program image whose one section, at RVA 0x1000, is the given
// resource section.
inline QByteArray wrapResourceSection(const QByteArray &rsrc)
{
    auto put16 = [](QByteArray &b, int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); };
    auto put32 = [](QByteArray &b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); };
    const quint32 base = 0x1000;
    QByteArray pe(0x200, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    put32(pe, 0x3C, 0x40);
    pe.replace(0x40, 4, QByteArray("PE\0\0", 4));
    const int coff = 0x44;
    put16(pe, coff, 0x14c);
    put16(pe, coff + 2, 1);
    put16(pe, coff + 16, 224);
    put16(pe, coff + 18, 0x0102);
    const int optional = coff + 20;
    put16(pe, optional, 0x10b);
    put32(pe, optional + 96 + 16, base);
    put32(pe, optional + 96 + 20, quint32(rsrc.size()));
    const int section = optional + 224;
    pe.replace(section, 5, ".rsrc");
    put32(pe, section + 8, quint32(rsrc.size()));
    put32(pe, section + 12, base);
    put32(pe, section + 16, quint32(rsrc.size()));
    put32(pe, section + 20, 0x200);
    return pe + rsrc;
}

// Builds a minimal 32-bit Windows program image whose resources hold one icon group with a
// single 16 x 16, 32-bit icon of one colour. With `withIcon` false the image has an empty
// resource section.
inline QByteArray buildPeWithIcon(const QColor &colour, bool withIcon = true)
{
    auto put16 = [](QByteArray &b, int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); };
    auto put32 = [](QByteArray &b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); };

    // Resource section, laid out by hand: directories, data entries, then the data.
    QByteArray rsrc(withIcon ? 1308 : 16, '\0');
    const quint32 base = 0x1000;
    if (withIcon) {
        auto dir = [&](int at, quint16 ids) { put16(rsrc, at + 14, ids); };
        auto entry = [&](int at, quint32 id, quint32 offset) {
            put32(rsrc, at, id);
            put32(rsrc, at + 4, offset);
        };
        dir(0, 2);
        entry(16, 3, 0x80000000u | 32);   // RT_ICON
        entry(24, 14, 0x80000000u | 56);  // RT_GROUP_ICON
        dir(32, 1);
        entry(48, 1, 0x80000000u | 80);
        dir(56, 1);
        entry(72, 1, 0x80000000u | 104);
        dir(80, 1);
        entry(96, 0x409, 128);
        dir(104, 1);
        entry(120, 0x409, 144);
        put32(rsrc, 128, base + 160);
        put32(rsrc, 132, 1128);
        put32(rsrc, 144, base + 1288);
        put32(rsrc, 148, 20);

        // Icon image: BITMAPINFOHEADER, 16 x 32 (colour + mask), 32 bits, BGRA rows bottom-up.
        put32(rsrc, 160, 40);
        put32(rsrc, 164, 16);
        put32(rsrc, 168, 32);
        put16(rsrc, 172, 1);
        put16(rsrc, 174, 32);
        for (int i = 0; i < 16 * 16; ++i) {
            const int at = 200 + i * 4;
            rsrc[at] = char(colour.blue());
            rsrc[at + 1] = char(colour.green());
            rsrc[at + 2] = char(colour.red());
            rsrc[at + 3] = char(0xFF);
        }
        // AND mask (64 bytes of zero) follows and is already zero.

        // Icon group directory.
        put16(rsrc, 1288, 0);
        put16(rsrc, 1290, 1);
        put16(rsrc, 1292, 1);
        rsrc[1294] = 16;
        rsrc[1295] = 16;
        put16(rsrc, 1298, 1);
        put16(rsrc, 1300, 32);
        put32(rsrc, 1302, 1128);
        put16(rsrc, 1306, 1);
    }

    return wrapResourceSection(rsrc);
}
