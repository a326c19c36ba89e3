#include "platform/core/IniText.h"

#include <QStringList>

namespace platform {
namespace {

bool isHexDigit(char16_t ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

QByteArray escapedText(const QString &text)
{
    QByteArray out;
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text.at(i).unicode();
        if (ch == u';' || ch == u',' || ch == u'=')
            needsQuotes = true;
        // "\x7" followed by a hex digit would read as one longer escape.
        if (escapeNextIfHex && isHexDigit(ch)) {
            out += "\\x" + QByteArray::number(int(ch), 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (ch) {
        case u'\0': out += "\\0"; escapeNextIfHex = true; break;
        case u'\a': out += "\\a"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        case u'\v': out += "\\v"; break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1f) {
                out += "\\x" + QByteArray::number(int(ch), 16);
                escapeNextIfHex = true;
            } else if (text.at(i).isHighSurrogate() && i + 1 < text.size()
                       && text.at(i + 1).isLowSurrogate()) {
                out += text.mid(i, 2).toUtf8();
                ++i;
            } else {
                out += QString(text.at(i)).toUtf8();
            }
        }
    }
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

struct Line
{
    qsizetype start = 0; // first byte
    qsizetype end = 0;   // one past the last byte before the line end
    qsizetype next = 0;  // first byte of the next line
};

QList<Line> linesOf(const QByteArray &text)
{
    QList<Line> lines;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype nl = text.indexOf('\n', pos);
        Line line;
        line.start = pos;
        line.next = nl < 0 ? text.size() : nl + 1;
        line.end = nl < 0 ? text.size() : nl;
        if (line.end > line.start && text.at(line.end - 1) == '\r')
            --line.end;
        lines.append(line);
        pos = line.next;
    }
    return lines;
}

QString decoded(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).trimmed();
}

} // namespace

QByteArray iniValueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return "@Invalid()";
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        if (list.isEmpty())
            return "@Invalid()";
        QByteArray out;
        for (const QString &item : list) {
            if (!out.isEmpty())
                out += ", ";
            out += iniValueText(item);
        }
        return out;
    }
    case QMetaType::QString: {
        QString text = value.toString();
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return escapedText(text);
    }
    default:
        return escapedText(value.toString());
    }
}

QByteArray withIniValue(const QByteArray &text, const QString &key, const QByteArray &valueText)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    const QString section = slash < 0 ? QStringLiteral("General") : key.left(slash);
    const QString name = slash < 0 ? key : key.mid(slash + 1);
    const auto sameSection = [&](const QString &s) {
        return s == section || (s.isEmpty() && section == QLatin1String("General"));
    };

    const QList<Line> lines = linesOf(text);
    const QByteArray newline = [&] {
        const qsizetype nl = text.indexOf('\n');
        return nl > 0 && text.at(nl - 1) == '\r' ? QByteArray("\r\n") : QByteArray("\n");
    }();

    // Keys before any section header belong to [General], as QSettings reads them.
    bool inSection = sameSection(QString());
    qsizetype lastOfSection = -1; // the header or last key line of a matching section
    QList<qsizetype> valueStarts, valueEnds;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        QByteArray content = text.mid(line.start, line.end - line.start);
        qsizetype contentStart = line.start;
        if (i == 0 && content.startsWith("\xef\xbb\xbf")) {
            content = content.mid(3);
            contentStart += 3;
        }
        const QByteArray trimmed = content.trimmed();
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            if (close > 0) {
                inSection = sameSection(decoded(trimmed.mid(1, close - 1)));
                if (inSection)
                    lastOfSection = i;
                continue;
            }
        }
        // A comment at a section's end usually speaks of what follows it: a new key goes
        // before it, after the section's last key.
        if (!inSection || trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        lastOfSection = i;
        const qsizetype eq = content.indexOf('=');
        if (eq <= 0 || decoded(content.left(eq)) != name)
            continue;
        // The value begins after the "=" and the spaces that follow it.
        qsizetype begin = contentStart + eq + 1;
        while (begin < line.end && (text.at(begin) == ' ' || text.at(begin) == '\t'))
            ++begin;
        valueStarts.append(begin);
        valueEnds.append(line.end);
    }

    QByteArray out = text;
    if (!valueStarts.isEmpty()) {
        // Every copy of the key gets the value, so readers that take the first and those that
        // take the last agree. Back to front keeps the earlier offsets right.
        for (qsizetype i = valueStarts.size() - 1; i >= 0; --i)
            out.replace(valueStarts.at(i), valueEnds.at(i) - valueStarts.at(i), valueText);
        return out;
    }
    const QByteArray entry = name.toUtf8() + '=' + valueText + newline;
    if (lastOfSection >= 0) {
        const Line &after = lines.at(lastOfSection);
        if (after.next == after.end) // the last line of a file without a final line end
            out.insert(after.end, newline + entry.left(entry.size() - newline.size()));
        else
            out.insert(after.next, entry);
        return out;
    }
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += newline;
    out += '[' + section.toUtf8() + ']' + newline + entry;
    return out;
}

} // namespace platform
