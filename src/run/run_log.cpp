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
    if (number < 0)
        *out++ = '-';
    FormatSize(out, number < 0 ? 0 - (uint64_t)(int64_t)number : (uint64_t)number);
}

uint32_t TakeDigit(uint64_t *n)
{
    if (sizeof(void *) == 8) {
        uint32_t digit = (uint32_t)(*n % 10);
        *n /= 10;
        return digit;
    }
    uint32_t high = (uint32_t)(*n >> 32), low = (uint32_t)*n;
    uint32_t rest = high % 10;
    high /= 10;
    uint32_t middle = rest << 16 | low >> 16;
    rest = middle % 10;
    middle /= 10;
    uint32_t bottom = rest << 16 | (low & 0xFFFF);
    rest = bottom % 10;
    bottom /= 10;
    *n = (uint64_t)high << 32 | middle << 16 | bottom;
    return rest;
}

void FormatSize(char *out, uint64_t n)
{
    char digits[21];
    char *p = digits + sizeof digits - 1;
    *p = 0;
    do
        *--p = (char)('0' + TakeDigit(&n));
    while (n);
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
