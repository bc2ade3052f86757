// The seams of the text layer, and the one shape every layer's seams take.
//
// A seam is a function the layer calls where it would otherwise go to the
// real thing (a clock, the system, a writer), so that the layer above can
// lend what this one may not link and tests can pin things down. Each layer
// declares all of its seams in one header (this one, platform/MoxSeams.h,
// runtime/PluginSeams.h), all in one convention:
//   - the seam is a std::function, installed by a setter `set<Name>`;
//   - the setter answers the function it replaced, so a caller can put it back;
//   - an empty function restores the real one (for a watcher or a hook: none);
//   - setting and calling may happen on any threads: a call uses the function
//     installed when it began, outside any lock, so a seam may call back in.
// A few seams are plain values (a time-out, a folder); there 0 or an empty
// value restores the default.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

// One replaceable function. While nothing is installed, reading it costs one
// atomic load, so seams may sit on hot paths.
template <typename Signature>
class MoxSeam {
public:
    using Function = std::function<Signature>;

    // Installs the function (empty: the real one again) and answers the one
    // it replaces, empty when the real one was in use.
    Function exchange(Function replacement)
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _installed.store(static_cast<bool>(replacement), std::memory_order_release);
        _function.swap(replacement);
        return replacement;
    }

    // A copy of the installed function; empty while the real one is in use.
    Function current() const
    {
        if (!_installed.load(std::memory_order_acquire))
            return Function();
        std::lock_guard<std::mutex> guard(_mutex);
        return _function;
    }

    bool installed() const { return _installed.load(std::memory_order_acquire); }

private:
    mutable std::mutex _mutex;
    std::atomic<bool> _installed{false};
    Function _function;
};

// ---- the text layer's seams

// Told of a broken invariant of a string chain (function name, assertion).
// The chain goes on and returns its string either way. Real one: none.
using StrCatAssertHandler = std::function<void(const char* function, const char* assertion)>;
StrCatAssertHandler setStrCatAssertHandler(StrCatAssertHandler handler);
