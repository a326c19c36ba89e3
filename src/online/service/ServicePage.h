#pragma once

#include <QString>

// An address of the maker's web service: the base address without trailing slashes, then the
// path ("/Register.aspx").
QString ServicePageUrl(const QString &ABaseUrl, const QString &APath);
// The same on the configured service (ServiceBaseUrl, read now).
QString ServicePageUrl(const QString &APath);
