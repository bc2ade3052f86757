// Helper programs as POSIX processes: spawned from the test program's own
// folder, ended with SIGKILL.
#include "ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

// Spawns a program lying beside the running one and keeps its process id in the handle, which the
// wait sets back to 0, so that a child is reaped once and a later wait or kill touches no process.
extern char** environ;

namespace rtcore {

bool startHelperProcess(const std::string& name, const std::vector<std::string>& args, ChildProcess* out)
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return false;
    const std::string program = (self.parent_path() / name).string();
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    // Ends the argument list for posix_spawn; the pointers before it lead into the strings of all.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    out->handle = pid;
    return true;
}

int waitHelperProcess(ChildProcess* child)
{
    if (child->handle == 0)
        return -1;
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(static_cast<pid_t>(child->handle), &status, 0);
    } while (done < 0 && errno == EINTR);
    child->handle = 0;
    if (done < 0)
        return -1;
    // An end by signal gives 128 plus its number: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void killHelperProcess(ChildProcess* child)
{
    if (child->handle == 0)
        return;
    ::kill(static_cast<pid_t>(child->handle), SIGKILL);
    // Reaps the killed child, so that no zombie stays.
    waitHelperProcess(child);
}

}  // namespace rtcore
