#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// Opens what the program names: an existing local file (a program starts in
// `workingDirectory`, the current directory when empty; a document opens in the desktop's
// default application) or a web address. Addresses open only with the http or https scheme
// (a bare "www." name counts as http); any other scheme is refused and logged. Returns
// whether something was started.
bool shellOpen(const QString &target, const QString &workingDirectory = {});

// Whether an address may be opened in the browser: http or https with a host.
bool isWebAddress(const QUrl &url);

// Whether some program here can open `url` in a browser: $BROWSER, a browser on the PATH, or
// a desktop handler for its scheme that xdg-open would start. The desktop's opener reports
// success when it merely starts xdg-open, which then fails with no browser installed.
bool webBrowserFound(const QUrl &url);

} // namespace platform
