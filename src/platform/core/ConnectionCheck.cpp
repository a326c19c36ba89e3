/*
 * Tries a plain TCP connection to the address's host and port, closing it at once, to report
 * whether the host is reachable within the time-out.
 */
#include "platform/core/ConnectionCheck.h"

#include <QTcpSocket>

namespace platform {

bool canConnect(const QUrl &address, int timeoutMs)
{
    if (!address.isValid() || address.host().isEmpty())
        return false;
    const int defaultPort = address.scheme() == QLatin1String("https") ? 443 : 80;
    QTcpSocket socket;
    socket.connectToHost(address.host(), quint16(address.port(defaultPort)));
    const bool ok = socket.waitForConnected(timeoutMs);
    socket.abort();
    return ok;
}

} // namespace platform
