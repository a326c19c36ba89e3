// The catalogue reader on any bytes: a document that loads is rewritten with its items and
// loaded again; the second load must give the same items, and rewriting it again must give the
// same bytes (a save changes nothing but the items).

#include "FuzzSupport.h"

#include "catalogue/logic/CatalogueFile.h"
#include "catalogue/logic/ConfigViteItem.h"
#include "platform/core/AppError.h"

#include <QStringList>

namespace {

QList<QStringList> valuesOf(const TConfigViteItemList &items)
{
    QList<QStringList> out;
    for (const auto &item : items)
        out << item->fieldValues();
    return out;
}

QString describe(const QList<QStringList> &values)
{
    QString out;
    for (const QStringList &v : values)
        out += v.join(QLatin1Char('|')) + QLatin1Char('\n');
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    CatalogueFile first;
    try {
        first = CatalogueFile::fromBytes(input, QStringLiteral("fuzz.xml"));
    } catch (const AppError &) {
        return 0; // refused as a whole: fine
    }
    fuzz::check(first.isLoaded(), "a document that did not raise is loaded");

    TConfigViteItemList items;
    const bool complete = first.itemsComplete();
    try {
        first.takeItems(items);
        fuzz::check(complete, "takeItems raises exactly when the items are incomplete");
    } catch (const AppError &) {
        fuzz::check(!complete, "takeItems raises exactly when the items are incomplete");
        return 0; // such a document is never rewritten
    }

    const QByteArray written = first.toBytes(items, {});
    CatalogueFile second;
    try {
        second = CatalogueFile::fromBytes(written, QStringLiteral("fuzz.xml"));
    } catch (const AppError &e) {
        fuzz::fail("a rewritten document loads again",
                   e.message() + QLatin1Char('\n') + QString::fromUtf8(written.toBase64()));
    }
    fuzz::check(second.itemsComplete(), "a rewritten document has complete items");
    TConfigViteItemList again;
    second.takeItems(again);
    const QList<QStringList> before = valuesOf(items), after = valuesOf(again);
    fuzz::check(before == after, "the rewritten document holds the same items",
                describe(before) + QStringLiteral("--\n") + describe(after));

    const QByteArray rewritten = second.toBytes(again, {});
    fuzz::check(rewritten == written, "a second rewrite gives the same bytes",
                QString::fromUtf8(written.toBase64()) + QLatin1Char('\n')
                    + QString::fromUtf8(rewritten.toBase64()));
    return 0;
}
