/*
 * Converts between QString and GBK bytes with Qt's codec when it knows GBK. Otherwise it uses
 * iconv, which replaces each unconvertible input byte with "?".
 */
#include "platform/core/AnsiCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

// glibc's iconv stands in when Qt was built without ICU.
QByteArray iconvConvert(const char *to, const char *from, const QByteArray &in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out(in.size() * 4 + 8, '\0');
    char *inBuf = const_cast<char *>(in.constData());
    size_t inLeft = size_t(in.size());
    char *outBuf = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        // A call that does not fail has consumed all the input.
        if (iconv(cd, &inBuf, &inLeft, &outBuf, &outLeft) != size_t(-1))
            break;
        // Invalid or incomplete input costs one skipped byte. Any other error, such as a full
        // buffer, ends the loop and keeps what was converted so far.
        if (errno == EILSEQ || errno == EINVAL) {
            // Unmappable input: skip one byte and mark it, as the Windows conversion does.
            ++inBuf;
            --inLeft;
            if (outLeft > 0) {
                *outBuf++ = '?';
                --outLeft;
            }
        } else {
            break;
        }
    }
    iconv_close(cd);
    out.truncate(out.size() - int(outLeft));
    return out;
}

} // namespace

QByteArray toAnsi(const QString &text)
{
    QStringEncoder encoder("GBK");
    if (encoder.isValid())
        return encoder.encode(text);
    return iconvConvert("GBK", "UTF-8", text.toUtf8());
}

QString fromAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    if (decoder.isValid())
        return decoder.decode(bytes);
    return QString::fromUtf8(iconvConvert("UTF-8", "GBK", bytes));
}

bool isAnsiLeadByte(unsigned char byte)
{
    // Only the first byte is tested; the byte after it is not checked.
    return byte >= 0x81 && byte <= 0xFE;
}

} // namespace platform
