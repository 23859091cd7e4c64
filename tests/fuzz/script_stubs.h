/*
 * What the script fuzz target's stand-ins saw (script_stubs.cpp).
 */
#ifndef QEL_TESTS_FUZZ_SCRIPT_STUBS_H
#define QEL_TESTS_FUZZ_SCRIPT_STUBS_H

struct ScriptStubRecord {
    int dialogs = 0;     /* dialogs "opened" */
    int actions = 0;     /* dialog, group, registry and program commands */
    int extractions = 0; /* Extract commands that reached the driver */
    int removals = 0;    /* RemoveFile calls that reached the layer (and were stopped) */
    int probes = 0;      /* destination checks that reached the layer */
};

extern ScriptStubRecord scriptStubs;

/* Forgets the dialogs and clears the record. */
void ResetScriptStubs();

#endif
