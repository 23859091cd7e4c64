#include "run/run_options.h"

RunOptions runOptions;

int UnattendedRun()
{
    return runOptions.silent || runOptions.answers[0];
}

int ReportOnly()
{
    return runOptions.check || runOptions.list || runOptions.info || runOptions.version;
}
