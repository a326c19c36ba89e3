// InitConfigFile on a default catalogue of 2,000 items and a user catalogue of 200, against a
// plain QXmlStreamReader pass over the same two files measured in the same run.

#include "CatalogueBenchData.h"
#include "catalogue/logic/ToolsMgr.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>

// Returns 1 if either input file cannot be written. It also returns 1 if the plain pass counted no
// tokens, so a baseline that read nothing does not pass.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString defaults = dir.filePath("ToolsConfig.xml");
    const QString user = dir.filePath("UserToolsConfig.xml");
    if (!catbench::writeFile(defaults, catbench::catalogueXml(1, catbench::kDefaultItems, false))
        || !catbench::writeFile(
            user, catbench::catalogueXml(catbench::kDefaultItems + 1, catbench::kUserItems, true)))
        return 1;

    // This count accumulates over every round. It is used only to prove that the reader did some
    // work.
    qint64 tokens = 0;
    const auto plainPass = [&] {
        for (const QString &path : {defaults, user}) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return;
            QXmlStreamReader reader(&file);
            while (!reader.atEnd()) {
                reader.readNext();
                ++tokens;
            }
        }
    };
    TToolsMgr mgr(defaults, user, dir.filePath("NoImage.png"));
    const auto load = [&] { mgr.InitConfigFile(defaults, user); };

    // With 41 rounds, the median is the 21st time after sorting.
    const int rounds = 41;
    // Each side runs once untimed first, so first-use costs such as file caching are charged to
    // neither median.
    plainPass();
    load();
    const double baseline = catbench::medianMs(rounds, plainPass);
    const double measured = catbench::medianMs(rounds, load);
    const double ratio = measured / baseline;
    std::printf("items loaded: %zu\n", mgr.FConfigViewItems.size());
    std::printf("plain QXmlStreamReader pass: %.3f ms (median of %d)\n", baseline, rounds);
    std::printf("TToolsMgr::InitConfigFile:   %.3f ms (median of %d)\n", measured, rounds);
    // The limit is only printed; the exit code does not depend on it.
    std::printf("ratio %.2f (limit 3.00) %s\n", ratio, ratio <= 3.0 ? "OK" : "OVER");
    return tokens > 0 ? 0 : 1;
}
