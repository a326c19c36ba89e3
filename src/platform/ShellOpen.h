#pragma once

#include <QString>

namespace platform {

// Opens a web address in the browser, starts a program, or opens any other file with the
// desktop's default application. Reports nothing; returns whether something was started.
bool shellOpen(const QString &target);

} // namespace platform
