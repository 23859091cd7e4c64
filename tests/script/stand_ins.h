/*
 * What the script tests' stand-ins for the dialog side and the system
 * actions recorded: they are the script's host (script/script_host.h).
 * The stand-ins of lower layers (the extraction driver, the window system)
 * are weak: where the real routine is linked in, it wins.
 */
#ifndef QEL_TESTS_SCRIPT_STAND_INS_H
#define QEL_TESTS_SCRIPT_STAND_INS_H

#include <functional>
#include <map>
#include <string>
#include <vector>

struct StandInRecord {
    std::vector<std::string> calls;   /* "RunProgram 1 cmd", "StopFade", ... */
    std::function<void()> onExtract;  /* runs inside ExtractFiles */
    int extractions = 0;
    int extractWhole = 1; /* what ExtractFiles returns */
    bool hasResource = false;         /* FindResourceA finds the script resource */
    std::string resource;             /* and this is its data */
    std::map<int, std::string> controlTexts; /* texts of the controls of any window */
    int browseChooses = 0;            /* the folder browser's answer: 1 a folder is chosen */
};

extern StandInRecord standIns;

/* Clears the record and the script's whole run state, and puts the
   stand-ins in place as the script's host. */
void ResetStandIns();

/* Makes text the script and runs it from its start line. */
void RunScriptText(const char *text);

#endif
