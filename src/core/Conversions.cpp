/*
 * Turns stored variant values into numbers, text and Booleans, compares dotted version strings one
 * number at a time, and shortens text to a byte budget in the ANSI code page without cutting a
 * double-byte character. The functions are independent and keep no state.
 */
#include "core/Conversions.h"

#include "platform/core/AnsiCodec.h"
#include "platform/core/AppError.h"

int VariantToInt(const QVariant &value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    // Reads in base 10 after trimming, so " 42 " gives 42, while "0x1F", "4.5" or text out of int
    // range gives 0.
    const int number = value.toString().trimmed().toInt(&ok, 10);
    return ok ? number : 0;
}

QString VariantToText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

bool VariantToBool(const QVariant &value)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        // Any nonzero number is true, so 0.5 gives true and 0.0 gives false.
        return value.toDouble() != 0.0;
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return false;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        return number != 0.0;
    throw AppError(QStringLiteral("'%1' is not a valid Boolean value").arg(value.toString()));
}

bool IsNewerVersion(const QString &candidate, const QString &installed)
{
    const QStringList mine = candidate.split(QLatin1Char('.'));
    const QStringList theirs = installed.split(QLatin1Char('.'));
    // Only as many parts as `installed` has are compared. For example, 1.3 against 1.2.9 answers
    // true at the second part. 1.2 against 1.2.1 answers false because the candidate runs out, and
    // 1.2.3 against 1.2 answers false because every compared part is equal.
    for (int i = 0; i < theirs.size(); ++i) {
        if (i >= mine.size())
            return false;
        bool okMine = false, okTheirs = false;
        const qlonglong a = mine.at(i).trimmed().toLongLong(&okMine, 10);
        const qlonglong b = theirs.at(i).trimmed().toLongLong(&okTheirs, 10);
        if (!okMine || !okTheirs)
            return false;
        if (a != b)
            return a > b;
    }
    return false;
}

QString CutToAnsiBytes(const QString &text, int limit)
{
    const QByteArray bytes = platform::toAnsi(text);
    if (bytes.size() <= limit)
        return text;
    if (limit <= 0)
        return {};
    // Walk character starts so a trail byte that looks like a lead byte is not misread.
    int keep = 0;
    int at = 0;
    while (at < bytes.size()) {
        // A lead byte in the last position counts as one byte, so no read goes past the end. With
        // limit 3 and two double-byte characters, the walk keeps 2 bytes and stops at 4 > 3.
        const int width =
            platform::isAnsiLeadByte(uchar(bytes.at(at))) && at + 1 < bytes.size() ? 2 : 1;
        if (at + width > limit)
            break;
        at += width;
        keep = at;
    }
    return platform::fromAnsi(bytes.left(keep));
}
