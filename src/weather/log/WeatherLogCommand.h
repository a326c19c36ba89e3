#pragma once

#include <QString>

class QTextStream;

// Tvn --copy-weather-log TARGET: copies the whole weather log in use (the server WeatherServer
// names, else this user's SQLite log) to TARGET, a postgresql:// address or a new SQLite file,
// in one transaction, and says what it copied on `out`; the reason of a failure goes to `err`.
// The exit code: 0 when the copy landed, 1 otherwise (nothing changed then).
int CopyWeatherLogCommand(const QString &target, QTextStream &out, QTextStream &err);
