// Text helpers of the calculation evaluator, shared with the host and the tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace moxhost {

// UTF-16 to UTF-8 for messages; an unpaired surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::u16string_view text);

// Names of functions, variables, layouts, tables and fields as the host
// compares them: ASCII letters without regard to case, every other unit exactly.
bool calcNamesEqual(std::u16string_view a, std::u16string_view b);

// ValueCount: the values of a return-separated list. CR, LF and CR LF each end
// a value; a last value without a return after it counts, an empty rest does not.
size_t calcValueCount(std::u16string_view text);

}  // namespace moxhost
