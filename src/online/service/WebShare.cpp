/*
 * Builds a share address from the WebShare settings and opens it. The constructor reads six values
 * once and makes service-relative addresses full. ShareAddress fills the format's placeholders
 * with the network code and the five other values, appends "&content=content", and percent-encodes
 * the result part by part. RunWebShare hands that address to the opener given at construction, if
 * there is one. FormatShareText and EncodeShareAddress also work on their own; a bad format raises
 * AppError from FormatShareText.
 */
#include "online/service/WebShare.h"

#include "core/CoreCommon.h"
#include "online/service/ServicePage.h"
#include "platform/core/AppError.h"

#include <string_view>

namespace {

// Indexed by the value of TWebSharePlat, so the order here must follow the enum; WebSharePlatCode
// checks the range before reading.
const char *const kPlatCodes[]
    = {"qzone", "qqmb", "sinaminiblog", "feixin", "mfeixin", "sohuminiblog"};

// Every format error ends here; the message quotes the whole format, not the faulty position.
[[noreturn]] void BadFormat(const QString &AFormat)
{
    throw AppError(
        QStringLiteral("Format '%1' invalid or incompatible with argument list").arg(AFormat));
}

// Reads a run of digits at `i`; -1 when there is none.
int ReadNumber(const QString &AText, qsizetype &i)
{
    // Starting at -1 tells "no digits" apart from "0"; qMax turns it into 0 at the first digit.
    // Only ASCII digits count, since isDigit alone accepts the digits of other scripts. Example:
    // at "12s" the value goes 1, then 12, and i stops on 's'.
    int value = -1;
    while (i < AText.size() && AText.at(i).isDigit() && AText.at(i).unicode() < 0x80) {
        value = qMax(value, 0) * 10 + (AText.at(i).unicode() - '0');
        // Stopping here keeps the int from overflowing. i is left on a digit, so the caller's type
        // check at that spot fails and BadFormat follows.
        if (value > 100000)
            return value; // absurd widths end in the type check below
        ++i;
    }
    return value;
}

bool NeedsEscape(char32_t ACode, bool APlusToo)
{
    // ACode is a whole code point, so a surrogate pair is judged once. Space, controls, DEL and
    // everything beyond ASCII are escaped.
    if (ACode <= 0x20 || ACode >= 0x7F)
        return true;
    // '+' is escaped in the path and the document name but kept in the query, where APlusToo is
    // false.
    if (ACode == '+')
        return APlusToo;
    // Only printable ASCII reaches this check, so narrowing to char cannot match a different
    // character.
    static constexpr std::string_view unsafe = "*<>#%{}|\\^[]\"`";
    return unsafe.find(char(ACode)) != std::string_view::npos;
}

// Walks the text one code point at a time; a high surrogate followed by a low one is taken as one
// character. Each escaped character becomes its UTF-8 bytes written as %XX. Example: "a b" gives
// "a%20b", and "é" gives "%C3%A9".
QString EncodePart(const QString &APart, bool APlusToo)
{
    QString out;
    out.reserve(APart.size());
    for (qsizetype i = 0; i < APart.size(); ++i) {
        const QChar c = APart.at(i);
        const qsizetype length
            = c.isHighSurrogate() && i + 1 < APart.size() && APart.at(i + 1).isLowSurrogate() ? 2
                                                                                              : 1;
        const QString character = APart.mid(i, length);
        const char32_t code
            = length == 2 ? QChar::surrogateToUcs4(c, APart.at(i + 1)) : char32_t(c.unicode());
        if (NeedsEscape(code, APlusToo)) {
            const QByteArray bytes = character.toUtf8();
            for (unsigned char b : bytes)
                out += QStringLiteral("%%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += character;
        }
        // Together with the loop's ++i, this steps past the low surrogate of a pair.
        i += length - 1;
    }
    return out;
}

} // namespace

QString WebSharePlatCode(TWebSharePlat APlat)
{
    const int index = int(APlat);
    // Values outside the six enumerators give an empty code instead of reading past the table.
    if (index < 0 || index > 5)
        return {};
    return QString::fromLatin1(kPlatCodes[index]);
}

// Plain characters are copied. At each %, the parser reads [index:][-][width][.precision] and then
// s or S. `next` is the zero-based value index: it advances after each placeholder, and an index
// form resets it, so "%1:s %s" takes values 1 and then 2. Example: format "%-4s|%.2s" with values
// "ab" and "xyz" gives "ab  |xy".
QString FormatShareText(const QString &AFormat, const QStringList &AValues)
{
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < AFormat.size(); ++i) {
        const QChar c = AFormat.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        ++i;
        // A lone % at the end of the format is an error.
        if (i >= AFormat.size())
            BadFormat(AFormat);
        if (AFormat.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // [index ":"] ["-"] [width] ["." precision] type
        qsizetype at = i;
        int number = ReadNumber(AFormat, at);
        // A number followed by ':' is an index, not a width. Resetting number lets a width still
        // follow, as in "%2:-8s".
        if (number >= 0 && at < AFormat.size() && AFormat.at(at) == QLatin1Char(':')) {
            next = number;
            ++at;
            number = -1;
        }
        bool left = false;
        if (number < 0 && at < AFormat.size() && AFormat.at(at) == QLatin1Char('-')) {
            left = true;
            ++at;
        }
        // When the first number was not an index, it is already the width.
        int width = number >= 0 ? number : ReadNumber(AFormat, at);
        int precision = -1;
        if (at < AFormat.size() && AFormat.at(at) == QLatin1Char('.')) {
            ++at;
            precision = ReadNumber(AFormat, at);
            // A bare "." means precision 0, which cuts the value to nothing.
            if (precision < 0)
                precision = 0;
        }
        // Only s or S is accepted. An index beyond the list, or a width or precision that
        // ReadNumber cut short, also ends in BadFormat.
        if (at >= AFormat.size() || AFormat.at(at).toLower() != QLatin1Char('s')
            || next >= AValues.size() || width > 100000 || precision > 100000)
            BadFormat(AFormat);
        QString value = AValues.at(next++);
        if (precision >= 0)
            value.truncate(precision);
        // Width pads with spaces and never cuts. Values are right-aligned unless '-' was given.
        if (width > value.size())
            value = left ? value.leftJustified(width) : value.rightJustified(width);
        out += value;
        // i lands on the type letter, and the loop's ++i moves past it.
        i = at;
    }
    return out;
}

QString EncodeShareAddress(const QString &AAddress)
{
    QString rest = AAddress;
    QString authority; // scheme://host[:port]
    const qsizetype schemeEnd = rest.indexOf(QStringLiteral("://"));
    // schemeEnd > 0 needs a scheme name before "://". Without one, the whole text is treated as
    // path and query.
    if (schemeEnd > 0) {
        qsizetype hostEnd = rest.indexOf(QLatin1Char('/'), schemeEnd + 3);
        const qsizetype queryAt = rest.indexOf(QLatin1Char('?'), schemeEnd + 3);
        if (hostEnd < 0 || (queryAt >= 0 && queryAt < hostEnd))
            hostEnd = queryAt;
        if (hostEnd < 0)
            hostEnd = rest.size();
        authority = rest.left(hostEnd);
        rest = rest.mid(hostEnd);
    }
    QString query;
    bool hasQuery = false;
    const qsizetype queryAt = rest.indexOf(QLatin1Char('?'));
    if (queryAt >= 0) {
        hasQuery = true;
        query = rest.mid(queryAt + 1);
        rest.truncate(queryAt);
    }
    // With no '/', lastIndexOf gives -1, so documentAt is 0 and the whole rest is the document
    // name.
    const qsizetype documentAt = rest.lastIndexOf(QLatin1Char('/')) + 1;
    const QString path = rest.left(documentAt);
    const QString document = rest.mid(documentAt);

    QString out = authority + EncodePart(path, true) + EncodePart(document, true);
    if (hasQuery)
        out += QLatin1Char('?') + EncodePart(query, false);
    return out;
}

namespace {

QString OnService(const QString &AValue, const QString &AServiceBaseUrl)
{
    // A value starting with "//" is left unchanged, as is any value without a leading "/".
    if (AServiceBaseUrl.isEmpty() || !AValue.startsWith(QLatin1Char('/'))
        || AValue.startsWith(QStringLiteral("//")))
        return AValue;
    return ServicePageUrl(AServiceBaseUrl, AValue);
}

} // namespace

TWebShare::TWebShare(const QString &AFile, Opener AOpen, const QString &AServiceBaseUrl)
    : FOpen(std::move(AOpen))
{
    const QString section = QStringLiteral("WebShare");
    // Each key is read from section WebShare of AFile with an empty default and turned into text.
    const auto read = [&](const char *key) {
        return VariantToText(
            ReadSettingsValue(AFile, section, QString::fromLatin1(key), QString()));
    };
    // Only the three addresses go through OnService; title, summary and publisher id stay plain
    // text.
    FWSShareFormat = OnService(read("WSShareFormat"), AServiceBaseUrl);
    FWSUrl = OnService(read("WSUrl"), AServiceBaseUrl);
    FWSTitle = read("WSTitle");
    FWSSummary = read("WSSummary");
    FWSPublisherUuid = read("WSPublisherUuid");
    FWSPic = OnService(read("WSPic"), AServiceBaseUrl);
}

QString TWebShare::ShareAddress(TWebSharePlat AWebSharePlat) const
{
    // The list order fixes the indexes a format may name: 0 network code, 1 WSUrl, 2 WSTitle, 3
    // WSSummary, 4 WSPublisherUuid, 5 WSPic. The suffix is added after formatting, so a % in it is
    // never read as a placeholder. An AppError from FormatShareText passes through to RunWebShare.
    const QString text = FormatShareText(FWSShareFormat,
                                         {WebSharePlatCode(AWebSharePlat), FWSUrl, FWSTitle,
                                          FWSSummary, FWSPublisherUuid, FWSPic})
        + QStringLiteral("&content=content");
    return EncodeShareAddress(text);
}

void TWebShare::RunWebShare(TWebSharePlat AWebSharePlat) const
{
    const QString address = ShareAddress(AWebSharePlat);
    // Without an opener the address is still built, and format errors still raise, but nothing is
    // opened.
    if (FOpen)
        FOpen(address);
}
