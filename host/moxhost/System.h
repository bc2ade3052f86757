// What moxhost needs of the operating system, one implementation per system
// (posix/, win/): its arguments as UTF-8, its own location, and whether its
// input is a terminal.
#pragma once

#include <string>
#include <vector>

namespace moxhost::cli {

std::vector<std::string> utf8Arguments(int argc, char** argv);
std::string executablePath();  // UTF-8, absolute; empty when unknown
bool inputIsTerminal();
// Writes UTF-8 text to standard output or standard error as it is.
void writeOut(const std::string& text);
void writeErr(const std::string& text);

}  // namespace moxhost::cli
