#include "shell/FirstPaintProbe.h"

#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

qint64 peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

void FirstPaintProbe::attachIfRequested(QWidget *window)
{
    if (!qEnvironmentVariableIsSet("TVN_FIRST_PAINT_PROBE"))
        return;
    window->installEventFilter(new FirstPaintProbe(window));
}

bool FirstPaintProbe::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        // After this painting pass has reached the screen.
        QTimer::singleShot(0, [] {
            std::printf("first-paint %lld\n", static_cast<long long>(peakResidentKb()));
            std::fflush(stdout);
            ::_exit(0);
        });
    }
    return false;
}
