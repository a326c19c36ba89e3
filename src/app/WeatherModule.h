#pragma once

// The weather page and the weather log command live in a module of their own beside the
// program (TvnWeather.so), loaded the first time either is needed: the program's start then
// loads neither Qt's SQL and print support nor SQLite. The names below are the module's
// entry points, C functions resolved by name.
class QString;
class QTextStream;
class QWidget;
class ShellPage;

// `parent`'s new weather page.
using WeatherPageEntry = ShellPage *(*)(QWidget *parent);
#define TVN_WEATHER_PAGE_ENTRY "tvnWeatherPage"
// Tvn --copy-weather-log TARGET: the exit code, with what it did written to `out` or `err`.
using CopyWeatherLogEntry = int (*)(const QString &target, QTextStream &out, QTextStream &err);
#define TVN_COPY_WEATHER_LOG_ENTRY "tvnCopyWeatherLog"

// In the program: the entry points above, through the module loaded on first use. Each throws
// AppError with the reason when the module cannot be loaded or lacks the entry point.
ShellPage *NewWeatherPage(QWidget *parent);
int CopyWeatherLogThroughModule(const QString &target, QTextStream &out, QTextStream &err);
