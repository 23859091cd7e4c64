/*
 * Stateless callbacks with fixed replies fill a host table returned by value; only the run's end
 * and the audio routine come from the caller.
 */
#include "fuzz/quiet_host.h"

namespace fuzz {

namespace {

int GoOn(const char *)
{
    return ANSWER_GO_ON;
}
int NoPassword()
{
    return PASSWORD_DECLINED;
}
void NoFatal(int)
{
}
int NoOutput(char *)
{
    return CREATED_NOTHING;
}
int NoFolder(char *, uint32_t)
{
    return 0;
}
void NoProgress(const char *)
{
}
void NoEntry(const char *, int)
{
}

} // namespace

CoreHost QuietHost(void (*endProcess)(int exitCode), AudioRunRoutine *decodeAudioRun)
{
    // Values go by position, so this list must follow the order CoreHost declares.
    return {GoOn, NoPassword, NoFatal, endProcess, NoOutput, NoFolder, NoProgress, NoEntry, decodeAudioRun, 0, 0, 0};
}

} // namespace fuzz
