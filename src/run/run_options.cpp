#include "run/run_options.h"

RunOptions runOptions;

int UnattendedRun()
{
    return runOptions.silent || runOptions.answers[0];
}
