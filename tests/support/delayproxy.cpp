/*
 * Runs one background thread that accepts loopback clients, opens a matching connection to the
 * target port for each, and moves bytes both ways with a delay. Each accepted pair becomes a Link
 * of two Ways. Every chunk received is stamped with a due time of now plus the one-way delay and
 * queued. Each loop pass first sends what is due, then polls with a timeout that reaches the next
 * due time. The destructor stops the thread through a self-pipe, and turns are counted when the
 * client sends after the server last spoke.
 */
#include "support/delayproxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One recv's worth of bytes, held until due; sent records how much was already written, so a
// partial send resumes from there.
struct Chunk {
    Clock::time_point due;
    std::vector<char> bytes;
    size_t sent = 0;
};

// One way of one connection: what was read from `from`, waiting to be written to `to`.
struct Way {
    int from = -1, to = -1;
    std::deque<Chunk> queue;
    // Bytes still waiting in queue; reaching kMaxQueued pauses reading from `from`.
    long queued = 0;
    bool eof = false;  // `from` closed: `to` is shut for writing once the queue is empty
};

struct Link {
    Way up, down;  // client -> server, server -> client
    // Starting true makes the client's first data count as a turn, on top of the turn counted for
    // the handshake at accept.
    bool serverSpoke = true;  // the client's next chunk is a new turn
    // A link is closed only when both directions have seen end of stream and delivered everything
    // queued before it.
    bool dead() const { return (up.eof && up.queue.empty()) && (down.eof && down.queue.empty()); }
};

// With non-blocking sockets, send and recv return EAGAIN instead of stalling the single loop
// thread.
void nonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The connect is blocking and happens before the socket is made non-blocking; -1 means the socket
// or the connect failed.
int connectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    // Without TCP_NODELAY, Nagle's algorithm could hold small chunks back and add delay beyond the
    // configured one.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    nonBlocking(fd);
    return fd;
}

}  // namespace

DelayProxy::DelayProxy(const QString& targetHost, int targetPort) : m_targetPort(targetPort) {
    if (targetHost != QLatin1String("127.0.0.1") && targetHost != QLatin1String("localhost"))
        throw std::runtime_error("the delay proxy forwards to the loopback address only");
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 0 lets the kernel choose a free port, which getsockname reads back into a.
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::pipe(m_wake) != 0) {
        if (m_listen >= 0) ::close(m_listen);
        throw std::runtime_error("the delay proxy cannot listen on 127.0.0.1");
    }
    m_port = ntohs(a.sin_port);
    nonBlocking(m_listen);
    // The thread starts last, after every descriptor it uses exists.
    m_thread = std::thread([this] { loop(); });
}

DelayProxy::~DelayProxy() {
    // After the stop flag is set, the byte on the pipe wakes a poll that could otherwise wait up
    // to its full timeout.
    m_stop = true;
    const char c = 0;
    if (::write(m_wake[1], &c, 1) < 0) {}
    if (m_thread.joinable()) m_thread.join();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void DelayProxy::loop() {
    std::vector<std::unique_ptr<Link>> links;
    std::vector<pollfd> fds;
    while (!m_stop) {
        const auto now = Clock::now();
        // Write what is due; note when the next chunk falls due.
        auto next = Clock::time_point::max();
        for (auto& l : links)
            for (Way* w : {&l->up, &l->down}) {
                while (!w->queue.empty() && w->queue.front().due <= now) {
                    Chunk& c = w->queue.front();
                    const ssize_t n = ::send(w->to, c.bytes.data() + c.sent, c.bytes.size() - c.sent, MSG_NOSIGNAL);
                    // The socket is full; the chunk stays at the front and the POLLOUT request
                    // below wakes the loop when there is room.
                    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                    if (n <= 0) {  // the other side is gone: drop the rest
                        w->queue.clear();
                        w->queued = 0;
                        w->eof = true;
                        break;
                    }
                    c.sent += size_t(n);
                    // After a partial write the chunk stays at the front with sent advanced, and
                    // the socket is full, so this way stops for now.
                    if (c.sent < c.bytes.size()) break;
                    w->queued -= long(c.bytes.size());
                    w->queue.pop_front();
                }
                if (!w->queue.empty()) next = std::min(next, w->queue.front().due);
                // Forwards end of stream to the other side only after everything read before it
                // has been delivered.
                if (w->eof && w->queue.empty() && w->to >= 0) ::shutdown(w->to, SHUT_WR);
            }
        for (auto it = links.begin(); it != links.end();) {
            // up.from is the client socket and down.from the server socket, so closing those two
            // closes both sockets of the link.
            if ((*it)->dead()) {
                ::close((*it)->up.from);
                ::close((*it)->down.from);
                it = links.erase(it);
            } else {
                ++it;
            }
        }

        fds.clear();
        fds.push_back({m_wake[0], POLLIN, 0});
        // At the connection limit the listening socket is polled for nothing, so new clients wait
        // in the backlog.
        fds.push_back({m_listen, short(links.size() < size_t(kMaxConnections) ? POLLIN : 0), 0});
        for (auto& l : links)
            for (Way* w : {&l->up, &l->down}) {
                short ev = 0;
                // Reading stops after end of stream or while kMaxQueued bytes wait, which is what
                // caps memory per direction.
                if (!w->eof && w->queued < kMaxQueued) ev |= POLLIN;
                // Entries go in pairs per way (from, then to), so way j of link i has its from
                // entry at 2 + 4i + 2j; the read pass steps k by 2 from 2.
                fds.push_back({w->from, ev, 0});
                // A chunk that is due but could not be written whole waits for room.
                fds.push_back({w->to, short(!w->queue.empty() && w->queue.front().due <= now ? POLLOUT : 0), 0});
            }
        int timeout = 1000;
        if (next != Clock::time_point::max())
            timeout = int(std::max<qint64>(0, std::chrono::duration_cast<std::chrono::microseconds>(next - Clock::now()).count() + 999) / 1000);
        // EINTR falls through to another pass; any other poll error ends the thread.
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        // Any event on the wake pipe ends the loop.
        if (fds[0].revents) break;
        const size_t polled = links.size();  // links accepted below have no entries in fds yet
        if (fds[1].revents & POLLIN) {
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c >= 0) {
                const int s = connectLoopback(m_targetPort);
                if (s < 0) {
                    ::close(c);
                } else {
                    const int one = 1;
                    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    nonBlocking(c);
                    auto l = std::make_unique<Link>();
                    l->up.from = c;
                    l->up.to = s;
                    l->down.from = s;
                    l->down.to = c;
                    links.push_back(std::move(l));
                    m_turns.fetch_add(1);  // the connection's own handshake
                }
            }
        }
        // Read once per pass, so a new round trip applies to chunks received after setRoundTripMs.
        const auto delay = std::chrono::microseconds(m_oneWayUs.load());
        size_t k = 2;
        for (size_t i = 0; i < polled; ++i) {
            Link* l = links[i].get();
            for (Way* w : {&l->up, &l->down}) {
                const short rev = fds[k].revents;
                k += 2;
                // POLLHUP and POLLERR also lead to a recv, whose result of zero or an error marks
                // the way as ended.
                if (!(rev & (POLLIN | POLLHUP | POLLERR))) continue;
                char buf[65536];
                const ssize_t n = ::recv(w->from, buf, sizeof buf, 0);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
                if (n <= 0) {
                    w->eof = true;
                    continue;
                }
                // Client, server, client counts two turns: the second client chunk follows the
                // server's reply, while several client chunks in a row count once.
                if (w == &l->up && l->serverSpoke) m_turns.fetch_add(1);
                l->serverSpoke = w == &l->down;
                w->queue.push_back({Clock::now() + delay, std::vector<char>(buf, buf + n), 0});
                w->queued += long(n);
            }
        }
    }
    // On stop, the sockets of links still open are closed here.
    for (auto& l : links) {
        ::close(l->up.from);
        ::close(l->down.from);
    }
}
