#pragma once

#include <QByteArray>

// Whether an answer of the maker's web service says yes. The body is read one character per
// byte, or as UTF-16 little-endian when it starts with FF FE, and parsed as JSON; it says yes
// when it is an object whose member "result", taken as text (a number as its digits, a string
// as its content), reads as a decimal integer other than 0. A missing member, 0, true, false,
// null and any other text say no.
bool IsServiceAnswerAccepted(const QByteArray &ABody);
