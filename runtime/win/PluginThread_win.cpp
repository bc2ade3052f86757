// The Windows form drains the caller's message queue between the slices of an
// action wait.
#include "MoxThread_form.h"

void pluginTurnEventLoop()
{
    winProcessMessages();
}
