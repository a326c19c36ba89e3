#pragma once

#include <QJsonObject>
#include <QString>

// The text of the remembered login record (`userinfo`): a JSON object, written indented with
// non-ASCII characters as they are, converted to the ANSI code page (GBK), then Base64 with a
// line break (CR LF) after every 76 characters.

// A character GBK cannot hold is written as a JSON \u escape, so the record reads back as it
// was written.
QString EncodeUserInfo(const QJsonObject &ARecord);
// Characters outside the Base64 alphabet are ignored. A text that does not decode to a JSON
// object reads as an empty object (nothing remembered).
QJsonObject DecodeUserInfo(const QString &AText);

// Base64 with CR LF after every 76 output characters, also after the last full line.
QString Base64Lines(const QByteArray &ABytes);
