#pragma once

#include <QByteArray>

// The Compound File (version 3, 512-byte sectors) that carries an .xls workbook: one stream
// named "Workbook" below the root entry. The stream is padded with zeros to at least 4096
// bytes so that it lives in normal sectors and no mini stream is needed.
class CompoundFile
{
public:
    static constexpr int SectorSize = 512;
    static constexpr int MiniStreamCutoff = 4096;

    // The whole file image for one stream.
    static QByteArray build(const QByteArray &workbookStream);
};
