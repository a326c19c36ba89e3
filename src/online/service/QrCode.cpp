/*
 * Encodes bytes as a QR symbol with libqrencode, whose two functions encoder() resolves once on
 * first use; a missing library or function leaves both null and Encode throws AppError.
 */
#include "online/service/QrCode.h"

#include "platform/core/AppError.h"

#include <QLibrary>

#include <qrencode.h>

namespace {

// libqrencode is loaded when the first symbol is made: the program's start does not pay for a
// library only the WeChat window uses.
struct Encoder
{
    decltype(&QRcode_encodeData) encodeData = nullptr;
    decltype(&QRcode_free) free = nullptr;
};

const Encoder &encoder()
{
    static const Encoder loaded = [] {
        Encoder e;
        // QLibrary's destructor does not unload the library, so the resolved function pointers
        // stay valid after this object is gone.
        QLibrary library(QStringLiteral(TVN_QRENCODE_LIBRARY));
        if (!library.load()) {
            qWarning("QR code: %s", qUtf8Printable(library.errorString()));
            return e;
        }
        e.encodeData = reinterpret_cast<decltype(e.encodeData)>(library.resolve("QRcode_encodeData"));
        e.free = reinterpret_cast<decltype(e.free)>(library.resolve("QRcode_free"));
        if (!e.encodeData || !e.free)
            e = Encoder();
        return e;
    }();
    return loaded;
}

} // namespace

QrCode QrCode::Encode(const QByteArray &AData)
{
    QrCode code;
    // Empty data gives a null symbol without loading the library.
    if (AData.isEmpty())
        return code;
    const Encoder &qr = encoder();
    if (!qr.encodeData)
        throw AppError(QStringLiteral("无法载入 %1，不能生成二维码。")
                           .arg(QLatin1String(TVN_QRENCODE_LIBRARY)));
    // Version 0 lets libqrencode choose the smallest symbol that fits; data too long for any
    // symbol gives null.
    QRcode *symbol = qr.encodeData(int(AData.size()),
                                   reinterpret_cast<const unsigned char *>(AData.constData()), 0,
                                   QR_ECLEVEL_M);
    if (!symbol)
        return code;
    code.FSize = symbol->width;
    code.FModules.resize(qsizetype(symbol->width) * symbol->width);
    for (qsizetype i = 0; i < code.FModules.size(); ++i)
        code.FModules[i] = (symbol->data[i] & 1) != 0;
    qr.free(symbol);
    return code;
}
