// SaveXml of 2,200 items (2,000 default, 200 user) into their two files, against writing the
// same elements into the same two files with QXmlStreamWriter, measured in the same run.

#include "CatalogueBenchData.h"
#include "catalogue/logic/ToolsMgr.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <cstdio>

// Returns 0 whenever the input files were written; the ratio is printed but not enforced.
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
    TToolsMgr mgr(defaults, user, dir.filePath("NoImage.png"));
    // Both timed lambdas read mgr.FConfigViewItems, so the catalogue is loaded once here, before
    // any timing starts.
    mgr.InitConfigFile();

    // The baseline writes into its own two files and leaves ToolsConfig.xml and
    // UserToolsConfig.xml to the manager.
    const QString plainDefaults = dir.filePath("plain.xml");
    const QString plainUser = dir.filePath("plainuser.xml");
    const auto plainWrite = [&] {
        // Two passes over the same list. The false pass writes the default file and the true pass
        // the user file, each keeping only the items whose IsUser matches, so each item is written
        // to exactly one of the two files.
        for (const bool isUser : {false, true}) {
            QFile file(isUser ? plainUser : plainDefaults);
            if (!file.open(QIODevice::WriteOnly))
                return;
            QXmlStreamWriter w(&file);
            w.writeStartDocument();
            w.writeStartElement("ToolsConfig");
            w.writeStartElement("Settings");
            w.writeTextElement("Columns", "4");
            w.writeEndElement();
            w.writeStartElement("ViewItems");
            // The element order and names match what catalogueXml produced, so both sides write
            // the same content.
            for (const auto &item : mgr.FConfigViewItems) {
                if (item->IsUser != isUser)
                    continue;
                w.writeStartElement("ViewItem");
                w.writeTextElement("Index", QString::number(item->Index));
                w.writeTextElement("ItemID", QString::number(item->ItemID));
                w.writeTextElement("Version", item->Version);
                w.writeTextElement("FolderName", item->FolderName);
                w.writeTextElement("ExeName", item->ExeName);
                w.writeTextElement("RunType", QString::number(item->RunType));
                w.writeTextElement("Text", item->Text);
                w.writeTextElement("Description", item->Description);
                w.writeTextElement("ExeFileName", item->ExeFileName);
                w.writeTextElement("ImageFileName", item->ImageFileName);
                w.writeTextElement("IsUser", item->IsUser ? "true" : "false");
                w.writeTextElement("ItemType", QString::number(int(item->ItemType)));
                w.writeEndElement();
            }
            // writeEndDocument closes the still-open ViewItems and ToolsConfig elements, so no
            // explicit end calls are needed for them.
            w.writeEndDocument();
        }
    };
    const auto save = [&] { mgr.SaveXml(); };

    const int rounds = 41;
    // One untimed run of each first, so first-use costs do not fall on either median.
    plainWrite();
    save();
    const double baseline = catbench::medianMs(rounds, plainWrite);
    // With 41 rounds, each median is the 21st sorted time.
    const double measured = catbench::medianMs(rounds, save);
    const double ratio = measured / baseline;
    std::printf("items saved: %zu\n", mgr.FConfigViewItems.size());
    std::printf("QXmlStreamWriter, same elements: %.3f ms (median of %d)\n", baseline, rounds);
    std::printf("TToolsMgr::SaveXml:              %.3f ms (median of %d)\n", measured, rounds);
    std::printf("ratio %.2f (limit 3.00) %s\n", ratio, ratio <= 3.0 ? "OK" : "OVER");
    return 0;
}
