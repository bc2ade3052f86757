// moxhost's system calls on POSIX systems.
#include "../System.h"

#include <unistd.h>

#include <cstdio>

namespace moxhost::cli {

// Wraps the arguments, the program's own path, the terminal check and flushed output; argument
// bytes are copied as they are, without conversion to UTF-8.
std::vector<std::string> utf8Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

std::string executablePath()
{
    std::string buffer(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path without an error, so a result of all 4096 bytes counts as failure.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size())
        return {};
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

bool inputIsTerminal()
{
    return isatty(STDIN_FILENO) != 0;
}

void writeOut(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
void writeErr(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace moxhost::cli
