// The program's side: finds the module beside the program and resolves its entry points.
#include "app/WeatherModule.h"

#include "platform/core/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

void *WeatherModuleEntry(const char *name)
{
    static QLibrary module(QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral("TvnWeather.so")));
    if (!module.isLoaded() && !module.load())
        throw AppError(QStringLiteral("晴雨表模块无法载入：%1").arg(module.errorString()));
    void *entry = reinterpret_cast<void *>(module.resolve(name));
    if (!entry)
        throw AppError(QStringLiteral("晴雨表模块无法使用：%1").arg(module.errorString()));
    return entry;
}
