#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

// The text a value gets on its line of an INI file, as QSettings writes it, so QSettings and
// the program's own readers read back exactly the value: a text holding ";", "," or "=" or
// with outer spaces is quoted, quotes, backslashes and control characters are escaped, a
// leading "@" is doubled; numbers and Booleans are written as their text.
QByteArray iniValueText(const QVariant &value);

// The file's text with the one value of `key` ("Section/key"; a key without a section is in
// [General]) set to `valueText`. Only the value part of that key's line changes; every other
// byte (comments, blank lines, order, line ends, values QSettings would cut at ";") stays.
// Section and key names match with their letter case, as QSettings reads them. A missing key is added at the end of its
// section, a missing section at the end of the file, with the file's own line end.
QByteArray withIniValue(const QByteArray &text, const QString &key, const QByteArray &valueText);

} // namespace platform
