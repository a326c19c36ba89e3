// The program's side: finds the module beside the program and resolves its entry points.
#include "app/WeatherModule.h"

#include "platform/core/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

// Loads the module beside the program on first use and returns the named entry point. It throws
// AppError with QLibrary's message when loading or resolving fails.
QFunctionPointer entryPoint(const char *name)
{
    // Both entry points share this one library. After a failed load, isLoaded stays false, so the
    // next call tries again.
    static QLibrary module(QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral("TvnWeather.so")));
    if (!module.isLoaded() && !module.load())
        throw AppError(QStringLiteral("晴雨表模块无法载入：%1").arg(module.errorString()));
    const QFunctionPointer entry = module.resolve(name);
    if (!entry)
        throw AppError(QStringLiteral("晴雨表模块无法使用：%1").arg(module.errorString()));
    return entry;
}

} // namespace

ShellPage *NewWeatherPage(QWidget *parent)
{
    // The cast holds because the module's side static_asserts that tvnWeatherPage has exactly the
    // WeatherPageEntry type.
    return reinterpret_cast<WeatherPageEntry>(entryPoint(TVN_WEATHER_PAGE_ENTRY))(parent);
}

int CopyWeatherLogThroughModule(const QString &target, QTextStream &out, QTextStream &err)
{
    return reinterpret_cast<CopyWeatherLogEntry>(entryPoint(TVN_COPY_WEATHER_LOG_ENTRY))(
        target, out, err);
}
