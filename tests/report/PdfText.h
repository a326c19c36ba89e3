#pragma once

// The text layer of a PDF as a reader extracts it, through poppler's pdftotext (an independent
// reader; installed by scripts/setup-deps.sh).

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace pdftext {

inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The text of page `page` (1-based), or of every page when page is 0; with `layout`, laid out
// in lines as on the page. A failure gives a text that starts with "<pdftotext".
inline QString text(const QString &pdf, int page = 0, bool layout = false)
{
    QStringList args {QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (layout) // the lines as they stand on the page
        args << QStringLiteral("-layout");
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>")
            .arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number of pages and the page size in points ("842x595"), from pdfinfo.
inline QStringList info(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QString pages, size;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QLatin1String("Pages:")))
            pages = line.mid(6).trimmed();
        else if (line.startsWith(QLatin1String("Page size:"))) {
            const QStringList words = line.mid(10).simplified().split(u' ');
            if (words.size() >= 3)
                size = QStringLiteral("%1x%2")
                           .arg(qRound(words[0].toDouble()))
                           .arg(qRound(words[2].toDouble()));
        }
    }
    return {pages, size};
}

// What is wrong with the cross-reference table of a PDF (empty when every object it lists
// starts where it says and startxref points at it). Readers repair a broken table silently,
// so they cannot tell.
inline QString xrefProblem(const QByteArray &pdf)
{
    const qsizetype sx = pdf.lastIndexOf("startxref");
    if (sx < 0)
        return QStringLiteral("no startxref");
    const qsizetype table
        = pdf.mid(sx + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong();
    if (pdf.mid(table, 4) != "xref")
        return QStringLiteral("startxref %1 does not point at the table").arg(table);
    const QList<QByteArray> lines = pdf.mid(table, sx - table).split('\n');
    int object = 0, checked = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> w = lines[i].simplified().split(' ');
        if (w.value(0) == "trailer")
            break;
        if (w.size() == 2) {
            object = w[0].toInt();
            continue;
        }
        if (w.size() == 3 && w[2] == "n") {
            const QByteArray head
                = QByteArray::number(object) + ' ' + QByteArray::number(w[1].toInt()) + " obj";
            if (pdf.mid(w[0].toLongLong(), head.size()) != head)
                return QStringLiteral("object %1 is not at %2")
                    .arg(object)
                    .arg(QString::fromLatin1(w[0]));
            ++checked;
        }
        ++object;
    }
    return checked > 0 ? QString() : QStringLiteral("no objects listed");
}

// Code points that only look like CJK ideographs: the radicals blocks.
inline QString radicalsIn(const QString &text)
{
    QString found;
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x2E80 && c <= 0x2FDF)
            found += QString::fromUcs4(&c, 1);
    }
    return found;
}

} // namespace pdftext
