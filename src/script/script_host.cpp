#include "script/script_host.h"

/* Until a host is given, the script shows nothing and acts on nothing
   beyond its own commands. */
static const ScriptHost noScriptHost = {};

const ScriptHost *scriptHost = &noScriptHost;
