#include "core/backgroundselect.h"

#include "core/dberror.h"
#include "core/serverdb.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

struct BackgroundSelect::State {
    std::mutex m;
    std::condition_variable cv;
    std::unique_ptr<SelectSource> source;
    // Written by the reader under `m`.
    bool prepared = false;     // the fields are known (or the start failed)
    bool startFailed = false;  // the caller reads on its own connection instead
    bool ended = false;        // the reader has read its last row or stopped (its thread closes the source after)
    std::optional<DbError> error;
    QStringList fields;
    SqlRows ready;
    bool wakePending = false;
    bool stop = false;
    std::function<void()> wake;
    std::thread thread;

    // The source's waits made until what the owner waits for was there count as the owner's round trips;
    // the ones made while it went on with its work cost it nothing.
    int waitTarget = -1;       // the rows the owner waits for (-1: it does not wait)
    qint64 waitsWhenMet = 0;   // the source's waits when they were there

    static constexpr int kWakeRows = 4096;  // rows gathered before the owner is told

    void run();
    // Under `m`, after the reader changed what the owner may be waiting for.
    void noteMet() {
        if (waitTarget >= 0 && (ended || ready.size() >= waitTarget)) {
            waitsWhenMet = source->waits();
            waitTarget = -1;
        }
        cv.notify_all();
    }
    static void countWaits(qint64 before, qint64 after) {
        if (after > before) countServerRoundTrips(int(after - before));
    }
};

void BackgroundSelect::State::run() {
    QStringList names;
    bool opened = false;
    try {
        opened = source->open(names);
    } catch (const DbError&) {
        opened = false;
    }
    if (!opened) {
        source->close();
        std::lock_guard lock(m);
        startFailed = prepared = ended = true;
        waitsWhenMet = source->waits();
        cv.notify_all();
        return;
    }
    {
        std::lock_guard lock(m);
        fields = names;
        prepared = true;
        waitsWhenMet = source->waits();
        cv.notify_all();
    }
    std::optional<DbError> failure;
    SqlRows batch;
    bool more = true;
    while (more) {
        {
            std::lock_guard lock(m);
            if (stop) break;
        }
        try {
            more = source->fetch(batch);
        } catch (const DbError& e) {
            failure = e;
            break;
        }
        bool tell = false;
        {
            std::lock_guard lock(m);
            for (auto& r : batch) ready.push_back(std::move(r));
            if (!wakePending && ready.size() >= kWakeRows) tell = wakePending = true;
            noteMet();
        }
        batch.clear();
        if (tell && wake) wake();
    }
    bool tell = false;
    {
        std::lock_guard lock(m);
        for (auto& r : batch) ready.push_back(std::move(r));
        if (failure && !stop) error = failure;
        ended = true;
        if (!wakePending && !stop) tell = wakePending = true;
        noteMet();
    }
    if (tell && wake) wake();
    source->close();
}

BackgroundSelect::BackgroundSelect(std::shared_ptr<State> state) : m_state(std::move(state)) {}

std::unique_ptr<BackgroundSelect> BackgroundSelect::start(std::unique_ptr<SelectSource> source, std::function<void()> wake) {
    if (!source) return nullptr;
    auto state = std::make_shared<State>();
    state->source = std::move(source);
    state->wake = std::move(wake);
    // The owner joins the thread before the state goes.
    state->thread = std::thread([s = state.get()] { s->run(); });
    std::unique_ptr<BackgroundSelect> out(new BackgroundSelect(state));
    std::unique_lock lock(state->m);
    state->cv.wait(lock, [&] { return state->prepared; });
    State::countWaits(0, state->waitsWhenMet);
    if (state->startFailed) {
        lock.unlock();
        return nullptr;  // the destructor joins the thread
    }
    return out;
}

BackgroundSelect::~BackgroundSelect() {
    std::unique_lock lock(m_state->m);
    m_state->stop = true;
    // A stop that reaches the engine between two of its reads is not heard by the next one: it is said
    // again until the reader has ended.
    while (!m_state->ended) {
        lock.unlock();
        m_state->source->interrupt();
        lock.lock();
        m_state->cv.wait_for(lock, std::chrono::milliseconds(200), [&] { return m_state->ended; });
    }
    lock.unlock();
    if (m_state->thread.joinable()) m_state->thread.join();
}

QStringList BackgroundSelect::fields() const {
    std::lock_guard lock(m_state->m);
    return m_state->fields;
}

void BackgroundSelect::waitFor(int rows) {
    std::unique_lock lock(m_state->m);
    State& s = *m_state;
    if (s.ended || s.ready.size() >= rows) return;
    const qint64 before = s.source->waits();
    s.waitTarget = rows;
    s.cv.wait(lock, [&] { return s.waitTarget < 0; });
    State::countWaits(before, s.waitsWhenMet);
}

SqlRows BackgroundSelect::take() {
    std::lock_guard lock(m_state->m);
    m_state->wakePending = false;
    if (m_state->error) throw *m_state->error;
    SqlRows out;
    out.swap(m_state->ready);
    return out;
}

bool BackgroundSelect::finished() const {
    std::lock_guard lock(m_state->m);
    return m_state->ended && m_state->ready.isEmpty();
}
