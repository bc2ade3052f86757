/*
 * Gives the Windows form's registered line break, carriage return plus line feed.
 */
#include "../PluginFormText.h"

std::u16string hosttest::registeredLineBreak()
{
    return u"\r\n";
}
