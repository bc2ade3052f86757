// The host's upper-case folding, which knows every letter of Unicode that has
// a one-character capital (é to É, ß and the like with longer capitals stay),
// not only a to z: what the SQL function upper answers in a hosted file; and
// the lower-case folding the same way, for lower.
#pragma once

#include <string>
#include <string_view>

namespace moxhost::model {

char32_t unicodeUpper(char32_t c);
// Lone surrogates pass unchanged.
std::u16string unicodeUpper(std::u16string_view text);

char32_t unicodeLower(char32_t c);
std::u16string unicodeLower(std::u16string_view text);

}  // namespace moxhost::model
