#pragma once

// A program folder for the more-tools tests: System/ with a tool catalogue, the settings file
// pointing the download address at the local stand-in serving a copy of the build's download
// tree (or, for answers that stall or break off, at a test server over the same copy), the
// public key the build made, and an installation store of its own.

#include "DownloadTreeServer.h"
#include "Signing.h"
#include "core/CoreCommon.h"
#include "devservice/DevService.h"
#include "platform/core/RegistryStore.h"
#include "support/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace MoreToolsTest {

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Installed
{
    int itemId;
    QString version;
    int index = 0;
};

// A tool catalogue holding downloadable tools (ItemID, Version) besides a web address.
inline QByteArray toolsCatalogue(const QList<Installed> &tools)
{
    QByteArray items = "<ViewItem><Index>1</Index><RunType>1</RunType><Text>网址</Text>"
                       "<ExeFileName>https://example.org/</ExeFileName></ViewItem>";
    for (const Installed &tool : tools) {
        items += "<ViewItem><Index>" + QByteArray::number(tool.index) + "</Index><ItemID>"
            + QByteArray::number(tool.itemId) + "</ItemID><Version>" + tool.version.toUtf8()
            + "</Version><FolderName>Old" + QByteArray::number(tool.itemId)
            + "</FolderName><ExeName>old</ExeName><Text>旧工具</Text>"
              "<ExeFileName>/nowhere/old</ExeFileName></ViewItem>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ToolsConfig><ViewItems>" + items
        + "</ViewItems></ToolsConfig>\n";
}

class Fixture
{
public:
    Fixture()
        : standIn(DevService::defaultDataDirectory(), nullptr, tree.path())
        , server(tree.path())
    {
        QStandardPaths::setTestModeEnabled(true);
        standIn.setLog([this](const QString &line) { log << line; });
        ok = dir.isValid() && tree.isValid()
            && copyTree(TVN_DOWNLOAD_TREE, tree.path()) && standIn.listen() != 0
            && server.listen() && QDir(dir.path()).mkpath(QStringLiteral("System/MoreTools"))
            && QFile::copy(TVN_SYSTEM_DIR + QStringLiteral("/DownloadKey.pem"),
                           dir.filePath(QStringLiteral("System/DownloadKey.pem")));
        SetProgramDirectory(dir.path());
        WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"),
                           QStringLiteral("DownloadUrl"), standIn.baseUrl());
        setInstalled({});
    }
    ~Fixture() { SetProgramDirectory({}); }

    // From now on downloads go to the test server, which can hold or cut answers.
    void useTestServer()
    {
        testServer = true;
        WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"),
                           QStringLiteral("DownloadUrl"), server.baseUrl());
    }
    // Requests of a path so far, at the server in use.
    int hits(const QString &path) const
    {
        if (testServer)
            return server.hits(path);
        return int(log.filter(QStringLiteral(" GET ") + path + QLatin1Char(' ')).size());
    }
    int hitsEndingWith(const QString &suffix) const
    {
        if (testServer)
            return server.hitsEndingWith(suffix);
        int n = 0;
        for (const QString &line : log) {
            const QStringList words = line.split(QLatin1Char(' '));
            n += words.size() > 3 && words.at(2) == u"GET" && words.at(3).endsWith(suffix) ? 1 : 0;
        }
        return n;
    }

    QString path(const QString &relative) const { return dir.filePath(relative); }
    QString servedFile(const QString &channelRelative) const
    {
        return tree.path() + QLatin1Char('/') + channelRelative;
    }
    platform::RegistryStore store() const
    {
        return platform::RegistryStore(dir.filePath(QStringLiteral("TvN.ini")), QString());
    }
    void setUpdateTest(const QVariant &value) const
    {
        store().write(QStringLiteral("UpdateTest"), value);
    }
    void setInstalled(const QList<Installed> &tools) const
    {
        writeFile(path(QStringLiteral("System/ToolsConfig.xml")), toolsCatalogue(tools));
    }
    QString catalogueOnServer(const QString &channel = QStringLiteral("TVNUpdate")) const
    {
        return servedFile(channel + QStringLiteral("/MoreTools/MoreToolsConfig.xml"));
    }
    // Replaces the served catalogue by `bytes`, signed with the build's key when `sign`.
    void serveCatalogue(const QByteArray &bytes, bool sign = true,
                        const QString &channel = QStringLiteral("TVNUpdate")) const
    {
        writeFile(catalogueOnServer(channel), bytes);
        QFile::remove(catalogueOnServer(channel) + QStringLiteral(".sig"));
        if (sign)
            writeFile(catalogueOnServer(channel) + QStringLiteral(".sig"),
                      signing::signWithKeyFile(bytes, TVN_DOWNLOAD_PRIVATE_KEY));
    }

    QTemporaryDir dir;
    QTemporaryDir tree;
    DevService standIn;
    DownloadTreeServer server;
    QStringList log;
    bool testServer = false;
    bool ok = false;
};

} // namespace MoreToolsTest
