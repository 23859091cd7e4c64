#include <cstdio>
#include <cstring>

#include "archive/headers.h"
#include "archive/stream.h"
#include "integrity/crc.h"
#include "platform/linux/codepages.h"
#include "platform/platform.h"
#include "shell/fatal.h"
#include "shell/run_state.h"
#include "tool.h"

void Complain(const std::string &text)
{
    std::fprintf(stderr, "qel: %s\n", text.c_str());
}

bool ToModuleForm(const std::string &hostPath, char *out, size_t size)
{
    if (Utf8ToAnsi(hostPath.c_str(), out, size, 1) < 0)
        return false;
    for (char *p = out; *p; p++)
        if (*p == '/')
            *p = '\\';
    return true;
}

int OpenArchive(const std::string &path)
{
    InitCrcTable();
    ResetRunState();
    if (!ToModuleForm(path, modulePath, sizeof modulePath)) {
        Complain("cannot use the path \"" + path + "\": too long, or characters outside code page 1252");
        return EXIT_DAMAGED;
    }
    ArchiveStream = PlatformOpenFile(modulePath, "rb");
    if (!ArchiveStream) {
        Complain("cannot open \"" + path + "\": " + std::strerror(errno));
        return EXIT_DAMAGED;
    }
    if (!LocateArchive()) {
        Complain("\"" + path + "\" holds no QEL archive");
        CloseStream(ArchiveStream);
        ArchiveStream = 0;
        return EXIT_DAMAGED;
    }
    return 0;
}
