/*
 * Measures start-up. attachIfRequested installs a filter, owned by the window, only when
 * TVN_FIRST_PAINT_PROBE is set. The first Paint event queues a report of peak resident memory,
 * then an immediate exit that skips all shutdown.
 */
#include "shell/FirstPaintProbe.h"

#include "platform/core/Processes.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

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
            std::printf("first-paint %lld\n",
                        static_cast<long long>(platform::peakResidentKilobytes()));
            std::fflush(stdout);
            ::_exit(0);
        });
    }
    // Never consumes the event, so the window still paints.
    return false;
}
