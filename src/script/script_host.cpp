#include "script/script_host.h"

/* Until a host is given, the script shows nothing and acts on nothing
   beyond its own commands. */
static ScriptHost noScriptHost; /* all null; not const, so it takes no file space */

const ScriptHost *scriptHost = &noScriptHost;
