// The physics fault reporter.
#include "race/physics/PhysicsExceptionReport.h"

#include "platform/win/FaultSignals.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_ReportException.h"

// Raised by every report, including those past the limit. Nothing in this file lowers it.
int g_physicsExceptionRetries = 0;

int PhysicsExceptionReport(uint32_t code, const void* faultAddress)
{
    // The third report and every later one only log the failure and give the frame up; for
    // example, a count reaching 3 returns here.
    if (++g_physicsExceptionRetries > 2)
    {
        QV7_Logger::Log(g_logger, "ERROR: Retry and Continue FAILED");
        return EXCEPTION_EXECUTE_HANDLER_VERDICT;
    }
    QV7_Logger::Log(g_logger, "ERROR: Game PHYSICS Exception, Error Code E1.A");
    QV7_Logger::Log(g_logger, "OUTPUT: Exception Code %d", int32_t(code));
    const char* nameLine = nullptr;
    const char* descriptionLine = nullptr;
    // The name line may be missing, but the description is logged whenever the code is found. A
    // noncontinuable fault is passed on rather than retried.
    if (FindExceptionLines(code, &nameLine, &descriptionLine))
    {
        if (nameLine)
            QV7_Logger::Log(g_logger, "%s", nameLine);
        QV7_Logger::Log(g_logger, "%s", descriptionLine);
        if (code == win::EXCEPTION_NONCONTINUABLE_EXCEPTION)
            return EXCEPTION_CONTINUE_SEARCH_VERDICT;
    }
    QV7_Logger::Log(g_logger, "OUTPUT: Exception Pointer 0x%08x", unsigned(uintptr_t(faultAddress)));
    QV7_Logger::Log(g_logger, "OUTPUT: Attempt %d, Return and Retry to exception Stack position!",
                    g_physicsExceptionRetries);
    // The first two reports resume execution at the point of the fault.
    return EXCEPTION_CONTINUE_EXECUTION_VERDICT;
}
