#include "run/run_log.h"

#include <stdio.h>
#include <string.h>

#include "platform/platform.h"
#include "run/run_options.h"

static FILE *runLog;

const char *runLogEnding = "the installation ran to its end";

int OpenRunLog()
{
    if (!runOptions.logPath[0])
        return 1;
    runLog = PlatformOpenFile(runOptions.logPath, "w");
    PlatformSetProgramOutput(runLog);
    return runLog != 0;
}

/* Each line reaches the file at once: a run that ends abruptly still
   leaves its log. */
void LogLine(const char *what, const char *text)
{
    if (!runLog)
        return;
    PlatformWriteText(runLog, what);
    if (text) {
        PlatformWriteText(runLog, ": ");
        PlatformWriteText(runLog, text);
    }
    PlatformWriteText(runLog, "\n");
    fflush(runLog);
}

void LogShownPath(const char *what, const char *path)
{
    char shown[PLATFORM_PATH_SIZE];
    strncpy(shown, path, sizeof shown - 1);
    shown[sizeof shown - 1] = 0;
    PlatformShowPath(shown);
    LogLine(what, shown);
}

void FormatNumber(char *out, long number)
{
    char digits[16];
    char *p = digits + sizeof digits - 1;
    unsigned long n = number < 0 ? 0 - (unsigned long)number : (unsigned long)number;
    *p = 0;
    do {
        *--p = (char)('0' + n % 10);
        n /= 10;
    } while (n);
    if (number < 0)
        *--p = '-';
    strcpy(out, p);
}

void LogNumber(const char *what, long number, const char *text)
{
    char digits[16];
    if (!runLog)
        return;
    FormatNumber(digits, number);
    PlatformWriteText(runLog, what);
    PlatformWriteText(runLog, " ");
    LogLine(digits, text);
}

void CloseRunLog(int status)
{
    if (!runLog)
        return;
    LogNumber("status", status, status == 0 ? runLogEnding : 0);
    FILE *log = runLog;
    runLog = 0;
    PlatformSetProgramOutput(0);
    fclose(log);
}
