/*
 * Joins relative names to a base directory, repairing letter case component by component when the
 * exact path is missing. programFileName returns the name it is given.
 */
#include "platform/core/PathResolver.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QString resolvePath(const QString &baseDir, const QString &relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    QString base = baseDir;
    // Trailing slashes are dropped before joining, so "/opt/app//" becomes "/opt/app". A
    // one-character base is kept as it is.
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString direct = parts.isEmpty() ? base : base + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    // An empty relative name gives the base itself. An exact path that exists returns without
    // listing any directory.
    if (parts.isEmpty() || QFileInfo::exists(direct))
        return direct;

    QString current = base;
    bool searching = true;
    for (const QString &part : parts) {
        QString next = current + QLatin1Char('/') + part;
        // Once a component is found in no letter case, searching stops and the rest is appended as
        // written.
        if (searching && !QFileInfo::exists(next)) {
            const QDir dir(current);
            const QStringList entries =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            QString match;
            for (const QString &entry : entries) {
                // When several entries differ only in case, the first one in entryList order wins.
                // For example, with "System" present, "system" resolves to base/System.
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    match = entry;
                    break;
                }
            }
            if (match.isEmpty())
                searching = false; // nothing below a missing component can exist
            else
                next = current + QLatin1Char('/') + match;
        }
        current = next;
    }
    return current;
}

QString programFileName(const QString &baseName)
{
    return baseName;
}

} // namespace platform
