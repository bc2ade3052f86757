// Arming and clearing the failure injection that every FM_ function consults.
#pragma once

#include <cstdint>
#include <string>

namespace moxhost::failure {

void arm(const std::string& function, int nth, int code, int times);
void clear();

} // namespace moxhost::failure
