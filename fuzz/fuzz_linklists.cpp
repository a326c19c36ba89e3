// The news and site list readers on any file content. The lists they give are pairs of title
// and address, so their lengths are even, and reading the same file twice gives the same lists.

#include "FuzzSupport.h"

#include "catalogue/logic/ToolsMgr.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = fuzz::writeScratch(QStringLiteral("List.txt"), fuzz::bytes(data, size));

    QStringList news {QStringLiteral("left from before")};
    TToolsMgr::GetNews(file, news);
    fuzz::check(news.size() % 2 == 0, "news come in pairs");

    QStringList kv {QStringLiteral("x")}, ks, xh, hy;
    TToolsMgr::GetWebGuide(file, kv, ks, xh, hy);
    for (const QStringList *list : {&kv, &ks, &xh, &hy})
        fuzz::check(list->size() % 2 == 0, "site links come in pairs");

    QStringList again;
    TToolsMgr::GetNews(file, again);
    fuzz::check(again == news, "the same file gives the same news");
    return 0;
}
