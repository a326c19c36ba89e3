#pragma once

#include <QByteArray>
#include <QString>

// The usage report sent when the main window closes: how long the program ran, and on which
// machine (the first network adapter's address).

// "MAC=<mac>&TYPE=0&MIN=<minutes>"
QByteArray UsageReportBody(const QString &macText, int minutes);
// The first network adapter's address as "00-1A-2B-3C-4D-5E"; empty when there is none.
QString GetMacAddressText();
// POSTs the report to <base>/Data/infoHandler.ashx and waits at most the read time-out for
// the answer, which is ignored; every failure is swallowed.
void SendUsageReport(const QString &serviceBaseUrl, quint32 startTick, quint32 nowTick,
                     const QString &macText, int readTimeoutMs = 5000);
// The same with this process's values.
void SendUsageReport();
