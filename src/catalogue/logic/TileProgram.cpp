/*
 * Looks a program up in a compiled-in table of program and package rows, and builds the messages a
 * tile shows when its program or a web browser is missing; the install hint is added only when the
 * lookup names a package.
 */
#include "catalogue/logic/TileProgram.h"

#include <QDir>

namespace {

struct ProgramPackage
{
    const char *program;
    const char *package;
};

constexpr ProgramPackage kTilePrograms[] = {
#include "TilePrograms.inc"
};

} // namespace

QString DebianPackageOf(const QString &AProgram)
{
    // The path is normalised first, so "/usr//bin/x" matches a row "/usr/bin/x"; the first
    // matching row wins.
    const QString program = QDir::cleanPath(AProgram);
    for (const ProgramPackage &row : kTilePrograms) {
        if (program == QLatin1String(row.program))
            return QString::fromLatin1(row.package);
    }
    return {};
}

QString MissingProgramMessage(const QString &AProgram)
{
    QString text = QStringLiteral("找不到程序“%1”。").arg(QDir::toNativeSeparators(AProgram));
    const QString package = DebianPackageOf(AProgram);
    if (!package.isEmpty())
        text += QStringLiteral("\n它由软件包 %1 提供，请先安装该软件包。").arg(package);
    return text;
}

QString NoBrowserMessage(const QString &AAddress)
{
    return QStringLiteral("找不到可以打开网址的浏览器，无法打开“%1”。\n"
                          "请先安装一个网页浏览器，例如软件包 %2。")
        .arg(AAddress, QStringLiteral(TVN_WEB_BROWSER_PACKAGE));
}
