#pragma once

// Conversions of stored values, versions and text.

#include <QString>
#include <QVariant>

int VariantToInt(const QVariant &value);
QString VariantToText(const QVariant &value);
// Raises AppError when a text reads neither as a Boolean nor as a number.
bool VariantToBool(const QVariant &value);

// Whether `candidate` is newer than `installed`, comparing as many dot-separated numbers as
// `installed` has; any component that is not a number answers false.
bool IsNewerVersion(const QString &candidate, const QString &installed);
// Keeps the text within `limit` bytes of the ANSI code page (GBK), never splitting a character.
QString CutToAnsiBytes(const QString &text, int limit);
