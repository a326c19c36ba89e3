#pragma once

#include <QUrl>

namespace platform {

// Whether the host of the address accepts a TCP connection within the time-out.
bool canConnect(const QUrl &address, int timeoutMs = 3000);

} // namespace platform
