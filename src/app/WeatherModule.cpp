// The module's side: its two entry points.
#include "app/WeatherModule.h"

#include "weather/log/WeatherLogCommand.h"
#include "weather/ui/FrameWeatherGlassfrme.h"

extern "C" Q_DECL_EXPORT ShellPage *tvnWeatherPage(QWidget *parent)
{
    return new TFrameWeatherGlassfrme(parent);
}

extern "C" Q_DECL_EXPORT int tvnCopyWeatherLog(const QString &target, QTextStream &out,
                                                QTextStream &err)
{
    return CopyWeatherLogCommand(target, out, err);
}

// Checked where the program resolves them.
static_assert(std::is_same_v<decltype(&tvnWeatherPage), WeatherPageEntry>);
static_assert(std::is_same_v<decltype(&tvnCopyWeatherLog), CopyWeatherLogEntry>);
