/*
 * Run and RunWait expand the environment's %NAME%, which is the running
 * system's: a name that one platform always sets and the other does not
 * stays as written there, and the program is not found. A line that runs
 * only on the platform that has it (If Windows, its Else) is fine.
 */
#include "check/checks.h"

namespace qel {

namespace {

/* Set on every Windows system, and on no Linux one unless by hand. */
const std::vector<std::string> windowsVariables = {
    "ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "CommonProgramFiles", "windir", "SystemRoot",
    "SystemDrive", "APPDATA", "LOCALAPPDATA", "USERPROFILE", "ALLUSERSPROFILE", "ProgramData", "PUBLIC",
    "HOMEDRIVE", "HOMEPATH", "ComSpec", "USERNAME", "COMPUTERNAME", "TEMP", "TMP", "PATHEXT",
};

/* Set on Linux, not on Windows. */
const std::vector<std::string> linuxVariables = {
    "HOME", "USER", "SHELL", "LOGNAME", "DISPLAY", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
};

} // namespace

size_t CheckProgramLine(Walk &walk, const CommandLine &line, Context &context)
{
    bool windows = walk.m.module.platform == "Windows";
    if (context.platform == (windows ? -1 : 1))
        return line.index + 1; /* runs on the other platform only */
    const std::vector<std::string> &foreign = windows ? linuxVariables : windowsVariables;
    for (const std::string &name : EnvironmentReferences(line.line.text))
        if (Contains(foreign, name)) {
            walk.m.Warning(line.line.number, "%" + name + "% is not set on " + (windows ? "Windows" : "Linux") +
                                                 ", where it stays as written and names no program; put the line in "
                                                 "If " + (windows ? "!" : "") + "Windows { ... }, or use the "
                                                 "script's %%D, %%P or %%T");
            break;
        }
    return line.index + 1;
}

} // namespace qel
