// Giving up on a Triggers.qvx cut short.
#include "figures/TriggersFileError.h"

#include "shell/QV7_Logger.h"

#include <cstdarg>
#include <cstdio>

void CutTriggersFile(const char* format, ...)
{
    // vsnprintf cuts a longer message to 199 characters and still ends it with a terminator; the
    // throw follows the log line, so the function never returns.
    char problem[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(problem, sizeof problem, format, args);
    va_end(args);
    QV7_Logger::Log(g_logger, "ERROR: Triggers System: Triggers.qvx %s; what follows is missing", problem);
    throw TriggersFileCut();
}
