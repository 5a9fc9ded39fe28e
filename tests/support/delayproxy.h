#pragma once
// A TCP proxy on 127.0.0.1 that holds every chunk it forwards for a set time in each direction: a desk
// on Wi-Fi or across town, seen from the test server beside it (this kernel has no netem). Loopback
// only, at most kMaxConnections connections, and a direction stops reading while kMaxQueued bytes wait
// in it, so a runaway client cannot fill the memory.
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class DelayProxy {
public:
    static constexpr int kMaxConnections = 64;
    static constexpr long kMaxQueued = 16L << 20;

    // Forwards to 127.0.0.1:targetPort; throws std::runtime_error when the port cannot be opened or the
    // target is not a loopback address.
    DelayProxy(const QString& targetHost, int targetPort);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    int port() const { return m_port; }
    // The round trip added: half of it each way. Takes effect for the chunks read after.
    void setRoundTripMs(double ms) { m_oneWayUs.store(qint64(ms * 500.0)); }
    // How often a client spoke again after the server had answered: the round trips on the wire,
    // to compare with what the data layer counts.
    qint64 turns() const { return m_turns.load(); }

private:
    void loop();

    int m_listen = -1;
    int m_port = 0;
    int m_targetPort = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<qint64> m_oneWayUs{0};
    std::atomic<qint64> m_turns{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
