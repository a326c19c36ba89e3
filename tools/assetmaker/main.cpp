// tvn_assetmaker picture <in.svg> <out.png|out.bmp> [width height]
//     Renders an SVG source at the given size (the SVG's own size when omitted).
// tvn_assetmaker database <schema.sql> <out.db>
//     Creates a fresh SQLite database from the statements of the schema file.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

// Prints the message on stderr with the tool's prefix and returns exit status 1, so callers can
// return its result directly.
int fail(const QString &message)
{
    std::fprintf(stderr, "tvn_assetmaker: %s\n", qPrintable(message));
    return 1;
}

int renderPicture(const QStringList &args)
{
    // An unreadable or malformed file both end here with exit status 1.
    QSvgRenderer svg(args.at(2));
    if (!svg.isValid())
        return fail(QStringLiteral("%1 is not a valid SVG file").arg(args.at(2)));
    QSize size = svg.defaultSize();
    // Width and height are used only when both are given; a lone width is ignored. Non-numeric
    // text becomes 0.
    if (args.size() >= 6)
        size = QSize(args.at(4).toInt(), args.at(5).toInt());
    const bool bmp = args.at(3).endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive);
    // BMP has no alpha channel, so it gets an opaque format on white. PNG keeps transparency on a
    // transparent background.
    QImage image(size, bmp ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(bmp ? Qt::white : Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
    svg.render(&painter, QRectF(QPointF(0, 0), size));
    painter.end();

    // QSaveFile replaces the output only when commit succeeds, so a failed encode or write leaves
    // any earlier file in place.
    QSaveFile out(args.at(3));
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, bmp ? "BMP" : "PNG") || !out.commit())
        return fail(QStringLiteral("cannot write %1").arg(args.at(3)));
    return 0;
}

int createDatabase(const QStringList &args)
{
    QFile schema(args.at(2));
    if (!schema.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(args.at(2)));
    const QString sql = QString::fromUtf8(schema.readAll());

    const QString target = args.at(3);
    // The database is built under "<out.db>.part" and renamed only after every statement succeeds.
    // Removing an old .part first keeps tables from an earlier run out of the new file.
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    {
        // The block ends before removeDatabase, so the connection and query objects are gone when
        // the named connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(temp);
        if (!db.open())
            return fail(db.lastError().text());
        QSqlQuery query(db);
        // Statements end with ';' at the end of a line; comments start with "--".
        QString statement;
        const QStringList lines = sql.split(QLatin1Char('\n'));
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1String("--")))
                continue;
            // Lines are joined with spaces until a trimmed line ends in ';'. For example, "CREATE
            // TABLE t (" then "a INT);" runs as "CREATE TABLE t ( a INT); ". Text after the last
            // ';' line is never run.
            statement += line + QLatin1Char(' ');
            if (line.endsWith(QLatin1Char(';'))) {
                if (!query.exec(statement))
                    return fail(QStringLiteral("%1: %2").arg(statement, query.lastError().text()));
                statement.clear();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    // QFile::rename does not overwrite, so the old target is removed first.
    QFile::remove(target);
    if (!QFile::rename(temp, target))
        return fail(QStringLiteral("cannot write %1").arg(target));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before QGuiApplication is built so the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for SVG text
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == QLatin1String("picture"))
        return renderPicture(args);
    if (args.size() >= 4 && args.at(1) == QLatin1String("database"))
        return createDatabase(args);
    return fail(QStringLiteral("usage: tvn_assetmaker picture <in.svg> <out> [w h] | "
                               "database <schema.sql> <out.db>"));
}
