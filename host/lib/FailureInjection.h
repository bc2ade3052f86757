// Arming and clearing the failure injection that every FM_ function consults,
// and the record of FM_ calls made while it is on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace moxhost::failure {

void arm(const std::string& function, int nth, int code, int times);
void clear();
void startCallRecord();
std::vector<std::string> stopCallRecord();

} // namespace moxhost::failure
