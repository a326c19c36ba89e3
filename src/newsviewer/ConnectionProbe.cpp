/*
 * Each check runs on its own thread through a packaged_task; the caller waits at most `timeoutMs`,
 * attempts still running are parked in `m_late`, reaped by later calls and joined by the
 * destructor.
 */
#include "newsviewer/ConnectionProbe.h"

#include "platform/core/ConnectionCheck.h"

#include <chrono>

ConnectionProbe::ConnectionProbe(Check check)
    : m_check(check ? std::move(check) : Check(&platform::canConnect))
{
}

ConnectionProbe::~ConnectionProbe()
{
    // A joinable std::thread must not be destroyed, so every late attempt is waited for here,
    // however long its lookup takes.
    for (Attempt &attempt : m_late)
        attempt.worker.join();
}

bool ConnectionProbe::canConnect(const QUrl &address, int timeoutMs)
{
    joinFinished();
    if (!address.isValid() || address.host().isEmpty())
        return false;
    // The check is copied into the task, so the worker never touches the probe; any exception
    // becomes false rather than being rethrown by get().
    std::packaged_task<bool()> task([check = m_check, address, timeoutMs] {
        try {
            return check(address, timeoutMs);
        } catch (...) {
            return false;
        }
    });
    Attempt attempt {{}, task.get_future()};
    attempt.worker = std::thread(std::move(task));
    if (attempt.answer.wait_for(std::chrono::milliseconds(timeoutMs))
        == std::future_status::ready) {
        attempt.worker.join();
        return attempt.answer.get();
    }
    // Moved into `m_late` still joinable; joinFinished removes it once its answer is ready.
    m_late.push_back(std::move(attempt));
    return false;
}

void ConnectionProbe::joinFinished()
{
    for (auto it = m_late.begin(); it != m_late.end();) {
        if (it->answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            it->worker.join();
            it = m_late.erase(it);
        } else {
            ++it;
        }
    }
}
