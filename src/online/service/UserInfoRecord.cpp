/*
 * Turns the login record into Base64 of GBK text and back: EncodeUserInfo escapes what GBK cannot
 * hold, converts and wraps the result; DecodeUserInfo keeps only Base64 characters, decodes,
 * converts back and parses, giving an empty object on any failure.
 */
#include "online/service/UserInfoRecord.h"

#include "platform/core/AnsiCodec.h"

#include <QJsonDocument>

namespace {

constexpr int kLineLength = 76;

bool IsBase64Character(QChar c)
{
    const char16_t u = c.unicode();
    // '=' is kept so the padding survives; CR LF and other noise are dropped.
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+'
        || u == '/' || u == '=';
}

// Whether the character survives the way to GBK and back.
bool FitsAnsi(const QString &ACharacter)
{
    return platform::fromAnsi(platform::toAnsi(ACharacter)) == ACharacter;
}

QString EscapeForAnsi(const QString &AJson)
{
    QString out;
    out.reserve(AJson.size());
    for (qsizetype i = 0; i < AJson.size(); ++i) {
        const QChar c = AJson.at(i);
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        // A surrogate pair is one character to the code page, two escapes to JSON.
        const qsizetype length = c.isHighSurrogate() && i + 1 < AJson.size() ? 2 : 1;
        const QString character = AJson.mid(i, length);
        if (FitsAnsi(character)) {
            out += character;
        } else {
            for (QChar unit : character)
                out += QStringLiteral("\\u%1").arg(unit.unicode(), 4, 16, QLatin1Char('0'));
        }
        // Skips the low surrogate that was already handled.
        i += length - 1;
    }
    return out;
}

} // namespace

QString Base64Lines(const QByteArray &ABytes)
{
    const QByteArray plain = ABytes.toBase64();
    QString out;
    out.reserve(plain.size() + plain.size() / kLineLength * 2);
    for (qsizetype at = 0; at < plain.size(); at += kLineLength) {
        const QByteArray line = plain.mid(at, kLineLength);
        out += QString::fromLatin1(line);
        // A 160-character text gives two 76-character lines, each ending in CR LF, then 8
        // characters without one.
        if (line.size() == kLineLength)
            out += QStringLiteral("\r\n");
    }
    return out;
}

QString EncodeUserInfo(const QJsonObject &ARecord)
{
    const QString json = QString::fromUtf8(QJsonDocument(ARecord).toJson(QJsonDocument::Indented));
    return Base64Lines(platform::toAnsi(EscapeForAnsi(json)));
}

QJsonObject DecodeUserInfo(const QString &AText)
{
    QByteArray base64;
    base64.reserve(AText.size());
    for (QChar c : AText) {
        if (IsBase64Character(c))
            base64 += char(c.unicode());
    }
    if (base64.isEmpty())
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(base64);
    // A text that is not valid Base64 remembers nothing.
    if (!decoded)
        return {};
    const QString json = platform::fromAnsi(*decoded);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Valid JSON that is not an object, such as an array, also reads as empty.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}
