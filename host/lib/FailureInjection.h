// Arming and clearing the failure injection that every FM_ function consults,
// and the record of FM_ calls made while it is on, and the hooks it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace moxhost::failure {

void arm(const std::string& function, int nth, int code, int times);
// Removes the hooks too.
void clear();
// The names of the FM_ functions called between start and stop, in order.
void startCallRecord();
std::vector<std::string> stopCallRecord();
// Runs `action` at every call of the named function, before anything else;
// an empty action removes it.
void hook(const std::string& function, std::function<void()> action);

}  // namespace moxhost::failure
