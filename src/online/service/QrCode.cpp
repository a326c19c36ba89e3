#include "online/service/QrCode.h"

#include <qrencode.h>

QrCode QrCode::Encode(const QByteArray &AData)
{
    QrCode code;
    if (AData.isEmpty())
        return code;
    QRcode *symbol = QRcode_encodeData(int(AData.size()),
                                       reinterpret_cast<const unsigned char *>(AData.constData()),
                                       0, QR_ECLEVEL_M);
    if (!symbol)
        return code;
    code.FSize = symbol->width;
    code.FModules.resize(qsizetype(symbol->width) * symbol->width);
    for (qsizetype i = 0; i < code.FModules.size(); ++i)
        code.FModules[i] = (symbol->data[i] & 1) != 0;
    QRcode_free(symbol);
    return code;
}
