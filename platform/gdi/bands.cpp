#include "platform/gdi/detail/bands.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace wingdi {

namespace {

// More threads than this bring a picture no more memory bandwidth, and an analysis's bands are few.
constexpr int kMostThreads = 8;

// The processors the calling thread may run on: its affinity, which taskset, a container's cpuset or a
// job scheduler narrow, not the machine's count. Threads beyond it would only take turns on the same
// processors, and the caller would wait for the last of them.
int UsableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int usable = CPU_COUNT(&set);
        if (usable > 0)
            return usable;
    }
#endif
    const unsigned processors = std::thread::hardware_concurrency();
    return processors > 0 ? static_cast<int>(processors) : 1;
}

thread_local bool tInBand = false;
std::atomic<int> gMostBands{0};

struct Job {
    const std::function<void(int, int)>* work = nullptr;
    int count = 0;
    int bands = 0;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0; // under mutex
    std::exception_ptr error;

    // Runs bands until none is left; false when there was none to take.
    bool TakeBands() {
        bool took = false;
        for (int band; (band = next.fetch_add(1, std::memory_order_relaxed)) < bands;) {
            took = true;
            const int first = static_cast<int>(static_cast<long long>(count) * band / bands);
            const int end = static_cast<int>(static_cast<long long>(count) * (band + 1) / bands);
            std::exception_ptr thrown;
            tInBand = true;
            try {
                (*work)(first, end);
            } catch (...) {
                thrown = std::current_exception();
            }
            tInBand = false;
            std::lock_guard<std::mutex> guard(mutex);
            if (thrown && !error)
                error = thrown;
            if (++done == bands)
                finished.notify_all();
        }
        return took;
    }
};

// The band threads: started on first use, kept for the process's life (never joined: a static destructor
// would race the threads still waiting at exit).
class Pool {
public:
    static Pool& Get() {
        static Pool* pool = new Pool;
        return *pool;
    }
    int Threads() const { return static_cast<int>(m_threads) + 1; }

    void Run(const std::shared_ptr<Job>& job) {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_jobs.push_back(job);
        }
        // One thread for each band the caller leaves: the others sleep on (a thread busy elsewhere finds the
        // job when it comes back to the queue).
        for (int band = 1; band < std::min(job->bands, Threads()); ++band)
            m_wake.notify_one();
        job->TakeBands();
        {
            std::unique_lock<std::mutex> lock(job->mutex);
            job->finished.wait(lock, [&] { return job->done == job->bands; });
        }
        // Not left for a thread to find: a forked child has none.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_jobs.erase(std::remove(m_jobs.begin(), m_jobs.end(), job), m_jobs.end());
    }

private:
    // Sized by the processors the first caller may use; a call made later with fewer takes fewer bands.
    Pool() {
        const std::size_t wanted = static_cast<std::size_t>(std::min(UsableProcessors(), kMostThreads) - 1);
        // A system out of threads leaves fewer: the callers take the bands nobody else does.
        for (; m_threads < wanted; ++m_threads)
            try {
                std::thread([this] { Serve(); }).detach();
            } catch (const std::system_error&) {
                break;
            }
    }

    void Serve() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return !m_jobs.empty(); });
                job = m_jobs.front();
                // A job whose bands are all taken leaves the queue; its caller waits for the last one.
                if (job->next.load(std::memory_order_relaxed) >= job->bands) {
                    m_jobs.pop_front();
                    continue;
                }
            }
            job->TakeBands();
        }
    }

    std::size_t m_threads = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_jobs;
};

// Runs `work` over `count` rows in `bands` bands on the pool's threads, the caller's among them, and passes
// on the first exception a band threw.
void RunOnThePool(const std::function<void(int, int)>& work, int count, int bands) {
    auto job = std::make_shared<Job>();
    job->work = &work;
    job->count = count;
    job->bands = bands;
    Pool::Get().Run(job);
    if (job->error)
        std::rethrow_exception(job->error);
}

} // namespace

int BandThreads() {
    return std::min(Pool::Get().Threads(), UsableProcessors());
}

void LimitBands(int most) {
    gMostBands.store(std::max(most, 0), std::memory_order_relaxed);
}

void ForEachBand(int count, int minRows, const std::function<void(int, int)>& work) {
    if (count <= 0)
        return;
    const int most = std::max(1, count / std::max(minRows, 1));
    const int limit = gMostBands.load(std::memory_order_relaxed);
    const int bands = tInBand ? 1 : std::min({most, BandThreads(), limit > 0 ? limit : INT32_MAX});
    if (bands == 1) {
        work(0, count);
        return;
    }
    RunOnThePool(work, count, bands);
}

void ForEachPiece(int count, const std::function<void(int)>& work) {
    if (count <= 0)
        return;
    const std::function<void(int, int)> pieces = [&](int first, int end) {
        for (int piece = first; piece < end; ++piece)
            work(piece);
    };
    if (tInBand || count == 1 || BandThreads() == 1 || gMostBands.load(std::memory_order_relaxed) == 1) {
        pieces(0, count);
        return;
    }
    // Every piece a band of its own: the threads take them one at a time until none is left.
    RunOnThePool(pieces, count, count);
}

} // namespace wingdi
