// Arming and clearing the failure injection that every FM_ function consults,
// and the hooks it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace moxhost::failure {

void arm(const std::string& function, int nth, int code, int times);
// Removes the hooks too.
void clear();
// Runs `action` at every call of the named function, before anything else;
// an empty action removes it.
void hook(const std::string& function, std::function<void()> action);

} // namespace moxhost::failure
