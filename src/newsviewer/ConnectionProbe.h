#pragma once

#include <QUrl>

#include <functional>
#include <future>
#include <thread>
#include <vector>

// Asks whether an address's server accepts a connection without holding the caller longer
// than the time-out. The attempt, name lookup included, runs on a worker thread: a lookup
// that hangs (the socket's own wait does not bound it) then counts as unreachable and ends in
// the background. Attempts still running when the probe is destroyed are waited for.
class ConnectionProbe
{
public:
    using Check = std::function<bool(const QUrl &address, int timeoutMs)>;

    // `check` makes one attempt; platform::canConnect unless a test passes its own.
    explicit ConnectionProbe(Check check = {});
    ~ConnectionProbe();
    ConnectionProbe(const ConnectionProbe &) = delete;
    ConnectionProbe &operator=(const ConnectionProbe &) = delete;

    bool canConnect(const QUrl &address, int timeoutMs);

private:
    struct Attempt
    {
        std::thread worker;
        std::future<bool> answer;
    };
    void joinFinished();

    Check m_check;
    std::vector<Attempt> m_late;
};
