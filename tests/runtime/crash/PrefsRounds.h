// The preferences that the crash test's saver writes, round after round:
// every round gives each of kRoundPrefs preferences a new value, so that a
// file holds one round whole (each preference of the same round) or is torn.
// The values hold CR, LF and "<CR>", which are written in the exact form,
// and are long enough that a save takes more than one write.
#pragma once

#include <string>

#include "text/MoxVariableArray.h"
#include "text/ucstring.h"

namespace prefsrounds {

inline constexpr int kRoundPrefs = 12;

inline ucstring prefName(int index)
{
    return ucstringFromUTF8String("Round Pref " + std::to_string(index));
}

inline ucstring prefValue(long round, int index)
{
    return ucstringFromUTF8String("round " + std::to_string(round) + "|" + std::to_string(index) + "\r\n<CR>\"\\" +
                                  std::string(200 + index * 37, 'x'));
}

// The round the set holds whole; 0 when it holds none of the preferences,
// -1 when they are not all of one round.
inline long roundOf(const MoxVariableArray& prefs)
{
    MoxVariableArray::const_iterator first;
    if (!prefs.variableWithName(prefName(0), &first))
        return prefs.variableWithName(prefName(1), nullptr) ? -1 : 0;
    const std::string text = ucstringToUTF8String(first->variableAsString());
    if (text.rfind("round ", 0) != 0)
        return -1;
    const long round = std::atol(text.c_str() + 6);
    if (round <= 0)
        return -1;
    for (int i = 0; i < kRoundPrefs; ++i) {
        MoxVariableArray::const_iterator position;
        if (!prefs.variableWithName(prefName(i), &position) || position->type() != MoxVariableTypeString ||
            position->stringValue() != prefValue(round, i))
            return -1;
    }
    return round;
}

}  // namespace prefsrounds
