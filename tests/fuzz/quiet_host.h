/*
 * The core's host for the targets that run the core alone: every message
 * is answered "go on", no password is given, nothing is shown or created.
 */
#ifndef QEL_TESTS_FUZZ_QUIET_HOST_H
#define QEL_TESTS_FUZZ_QUIET_HOST_H

#include "run/host.h"

namespace fuzz {

/* A quiet host whose run ends through endProcess, with that audio routine
   (null: the decoder's plain loop). */
CoreHost QuietHost(void (*endProcess)(int exitCode), AudioRunRoutine *decodeAudioRun);

} // namespace fuzz

#endif
