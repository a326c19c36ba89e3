#pragma once

#include <QByteArray>

namespace platform {

// The six bytes of the first non-loopback network adapter's hardware address; empty when
// the machine has none.
QByteArray firstAdapterAddress();

} // namespace platform
