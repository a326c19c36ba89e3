/*
 * Reads a service answer as text, parses it as JSON and accepts only a non-zero whole number under
 * "result", given either as a string or as a number.
 */
#include "online/service/ServiceAnswer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QString>

#include <cmath>

namespace {

QString BodyText(const QByteArray &ABody)
{
    if (ABody.startsWith("\xFF\xFE")) {
        // The byte-order mark is dropped; an odd last byte is lost to the division by two.
        const QByteArray utf16 = ABody.mid(2);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()),
                                  utf16.size() / 2);
    }
    return QString::fromLatin1(ABody);
}

bool IsNonZeroInteger(const QString &AText)
{
    // Only an optional sign and digits match: "12" and "-3" pass, while " 1", "1.0" and "0x1" do
    // not.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(AText).hasMatch())
        return false;
    bool ok = false;
    // A value too large for a 64-bit integer leaves ok false and says no.
    const qlonglong value = AText.toLongLong(&ok, 10);
    return ok && value != 0;
}

} // namespace

bool IsServiceAnswerAccepted(const QByteArray &ABody)
{
    const QJsonDocument document = QJsonDocument::fromJson(BodyText(ABody).toUtf8());
    if (!document.isObject())
        return false;
    const QJsonValue result = document.object().value(QStringLiteral("result"));
    if (result.isString())
        return IsNonZeroInteger(result.toString());
    if (result.isDouble()) {
        // A number counts by its digits: a whole number other than 0.
        const double value = result.toDouble();
        // 2.0 passes, while 2.5 and 0 do not.
        return std::isfinite(value) && value == std::trunc(value) && value != 0
            && std::fabs(value) < 9.2e18;
    }
    return false;
}
