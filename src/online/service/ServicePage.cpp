/*
 * Joins base and path after stripping the base's trailing slashes: "a//" and "/x" give "a/x".
 */
#include "online/service/ServicePage.h"

#include "core/CoreCommon.h"

QString ServicePageUrl(const QString &ABaseUrl, const QString &APath)
{
    QString base = ABaseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + APath;
}

QString ServicePageUrl(const QString &APath)
{
    return ServicePageUrl(ServiceBaseUrl(), APath);
}
