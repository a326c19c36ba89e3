/*
 * Walks the interfaces in QNetworkInterface order and returns the first non-loopback hardware
 * address that parses to six bytes that are not all zero.
 */
#include "platform/core/AdapterAddress.h"

#include <QNetworkInterface>

namespace platform {

QByteArray firstAdapterAddress()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // fromHex skips the separators between hex pairs. Interfaces with no hardware address
        // parse to fewer than six bytes and are passed over.
        const QByteArray bytes = QByteArray::fromHex(iface.hardwareAddress().toLatin1());
        if (bytes.size() == 6 && bytes != QByteArray(6, '\0'))
            return bytes;
    }
    return {};
}

} // namespace platform
