/*
 * Writes the run's log and reports how the run ended. Lines go to runLog, which OpenRunLog sets
 * from the run options; while it is null, LogLine and LogNumber write nothing. EndRunReport and
 * EndRunBySignal share runEnded, so the first call reports the end and later ones return at once.
 * ReportEnd writes the last line, closes the log and, unless the status is 0, repeats the line on
 * standard error.
 */
#include "run/run_log.h"

#include <stdio.h>
#include <string.h>

#include "platform/platform.h"
#include "run/fatal.h"
#include "run/messages.h"
#include "run/module_texts.h"
#include "run/text_numbers.h"
#include "run/run_options.h"
#include "run/run_state.h"

static FILE *runLog;

int runIsUninstall;
char runEndDetail[512];
static int runEnded;

int OpenRunLog()
{
    // No log asked for counts as success, so 0 means that the file could not be opened.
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
    // strncpy adds no NUL when the path fills the buffer, hence the line after it; a longer path
    // is cut in the log.
    strncpy(shown, path, sizeof shown - 1);
    shown[sizeof shown - 1] = 0;
    PlatformShowPath(shown);
    LogLine(what, shown);
}

void FormatNumber(char *out, long number)
{
    if (number < 0)
        *out++ = '-';
    // Negated as unsigned, because the lowest long has no positive counterpart and -number would
    // overflow.
    FormatSize(out, number < 0 ? 0 - (uint64_t)(int64_t)number : (uint64_t)number);
}

uint32_t TakeDigit(uint64_t *n)
{
    if (sizeof(void *) == 8) {
        uint32_t digit = (uint32_t)(*n % 10);
        *n /= 10;
        return digit;
    }
    // Long division by ten in 32-bit steps: the high half, then two 16-bit pieces, each taking the
    // remainder before it. A remainder is at most 9, so a piece stays below 655360 and its
    // quotient fits 16 bits. For 2^32, high leaves 1, middle 65536 gives 6553 rest 6, bottom
    // 393216 gives 39321 rest 6: digit 6, and *n becomes 429496729.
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
    // Room for the 20 digits of the largest 64-bit number and the NUL.
    char digits[21];
    char *p = digits + sizeof digits - 1;
    *p = 0;
    // Digits come lowest first, so they are stored backwards; the loop runs at least once, which
    // makes 0 "0".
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
    // The number serves as LogLine's first part, so "what 5: text" ends up as one line and is
    // flushed there.
    LogLine(digits, text);
}

const char *StatusMeaning(int status)
{
    /* the texts run 0 to 9, 254, 255, then any other, then the
       uninstaller's own 0 and 1 */
    int index = status == EXIT_NO_ANSWER ? 10 : status == EXIT_ABORTED ? 11 : status < 0 || status > 9 ? 12 : status;
    // An uninstall's 0 and 1 take texts 13 and 14; from 2 up it shares the installer's texts.
    if (runIsUninstall && status <= 1)
        index = 13 + status;
    return ModuleText(IDS_STATUS_0 + index);
}

/* The program's own file name (not the current volume's), for the stderr line. */
static const char *ProgramName()
{
    static char own[PATH_SIZE];
    DWORD got = GetModuleFileNameA(appInstance, own, PATH_SIZE);
    // A result that fills the buffer means the path was cut, so its last part could not be relied
    // on as the name.
    if (!got || got >= PATH_SIZE)
        return "setup";
    const char *name = own;
    for (const char *p = own; *p; p++)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    return name;
}

/* The log's last line, and "name: status N: meaning[: detail]" on
   standard error unless the run ended well. */
static void ReportEnd(const char *what, long number, const char *meaning)
{
    static char text[PATH_SIZE + 640];
    strcpy(text, what);
    strcat(text, " ");
    FormatNumber(text + strlen(text), number);
    strcat(text, ": ");
    strcat(text, meaning);
    if (runEndDetail[0]) {
        strcat(text, ": ");
        strcat(text, runEndDetail);
    }
    LogLine(text, 0);
    if (runLog) {
        // runLog and the platform's output are cleared before the close, so nothing can write to a
        // closed file.
        FILE *log = runLog;
        runLog = 0;
        PlatformSetProgramOutput(0);
        fclose(log);
    }
    if (!number && what[0] == 's')
        return;
    PlatformWriteError(ProgramName());
    PlatformWriteError(": ");
    PlatformWriteError(text);
    PlatformWriteError("\n");
}

void EndRunReport(int status)
{
    if (runEnded)
        return;
    // Set before the report, so a signal arriving while it is written does not start a second one.
    runEnded = 1;
    ReportEnd("status", status, StatusMeaning(status));
}

void EndRunBySignal(int signalNumber)
{
    if (runEnded)
        return;
    runEnded = 1;
    ReportEnd("signal", signalNumber, ModuleText(IDS_STATUS_SIGNAL));
}
