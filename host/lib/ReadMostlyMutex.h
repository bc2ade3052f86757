// A lock for state that the calls of many threads read and few calls change.
//
// One shared mutex makes every reader write to the same cache line, so
// readers on several cores wait for each other although none excludes
// another. Here each thread reads under one of several shared mutexes, picked
// once per thread, each on a cache line of its own; a change takes all of
// them. A change never holds some of them while it waits for the others: it
// takes them all at once or lets go and tries again, so a reader is never
// held up by a change that is still waiting (as a reader of one shared mutex
// is not, the system's own preferring readers), and a reader may wait for
// another thread's reading without a deadlock.
//
// It meets the standard's shared-mutex requirements: std::shared_lock,
// std::unique_lock and std::lock_guard take it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <shared_mutex>
#include <thread>

namespace moxhost {

class ReadMostlyMutex {
public:
    void lock()
    {
        while (!try_lock())
            std::this_thread::yield();
    }
    bool try_lock()
    {
        for (std::size_t i = 0; i < kShards; ++i)
            if (!_shards[i].mutex.try_lock()) {
                while (i > 0)
                    _shards[--i].mutex.unlock();
                return false;
            }
        return true;
    }
    void unlock()
    {
        for (std::size_t i = kShards; i > 0; --i)
            _shards[i - 1].mutex.unlock();
    }

    void lock_shared() { _shards[shardOfThisThread()].mutex.lock_shared(); }
    bool try_lock_shared() { return _shards[shardOfThisThread()].mutex.try_lock_shared(); }
    void unlock_shared() { _shards[shardOfThisThread()].mutex.unlock_shared(); }

private:
    static constexpr std::size_t kShards = 16;
    struct alignas(64) Shard {
        std::shared_mutex mutex;
    };

    // Threads are dealt the shards in turn, so up to kShards of them never share one.
    static std::size_t shardOfThisThread()
    {
        static std::atomic<std::size_t> next{0};
        thread_local const std::size_t mine = next.fetch_add(1, std::memory_order_relaxed) % kShards;
        return mine;
    }

    std::array<Shard, kShards> _shards;
};

}  // namespace moxhost
