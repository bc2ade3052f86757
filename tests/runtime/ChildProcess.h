// Test helper programs run as processes of their own, so that a test can end
// one at once, at any moment, the way a crash or a forced quit ends a host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rtcore {

// A started helper program; `handle` is the form's own (a process ID, a
// process handle).
struct ChildProcess {
    std::intptr_t handle = 0;
};

// ---- each form defines these (mac/ChildProcess_mac.cpp, win/ChildProcess_win.cpp)

// Starts the helper program `name`, which stands beside this test program,
// with the arguments. False when it cannot be started.
bool startHelperProcess(const std::string& name, const std::vector<std::string>& args, ChildProcess* out);
// Ends it at once, without letting it run any of its own code (SIGKILL,
// TerminateProcess), and waits until it has gone.
void killHelperProcess(ChildProcess* child);
// Waits until it ends; its exit code.
int waitHelperProcess(ChildProcess* child);

}  // namespace rtcore
