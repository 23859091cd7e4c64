/*
 * Decides whether an output file may take the place of one already there. CreateUnlessKept looks
 * at the path and, when something other than a folder stands there, puts the question to Replace,
 * which answers from the policy or from the terminal. The policy is shared by the whole run:
 * SetExistingPolicy sets it before the first file, and an answer of all or none rewrites it, which
 * ends the asking.
 */
#include "existing_files.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "extract/extract.h"
#include "password_input.h"
#include "platform/linux/host_path.h"
#include "progress.h"
#include "run/host.h"
#include "tool.h"

static Existing policy = Existing::ASK;
static bool canAsk;
static uint64_t keptUnasked;

void SetExistingPolicy(Existing chosen)
{
    policy = chosen;
    canAsk = qel::CanAskOnTerminal();
}

uint64_t FilesKeptUnasked()
{
    return keptUnasked;
}

/* One answer from the terminal: 'y', 'n', 'a' (all), 'N' (none); 'N' too
   when the input ends. */
static char AskAbout(const std::string &name, bool readOnly)
{
    TerminalUse hold(true);
    for (;;) {
        std::fprintf(stderr, "qel: \"%s\" exists%s; replace it? [y]es, [n]o, [a]ll, [N]one: ", name.c_str(),
                     readOnly ? " (read-only)" : "");
        std::fflush(stderr);
        std::string line;
        int c;
        while ((c = std::fgetc(stdin)) != EOF && c != '\n')
            line += char(c);
        if (c == EOF && line.empty()) {
            std::clearerr(stdin);
            std::fputc('\n', stderr);
            return 'N';
        }
        // Letter case separates no from none: n keeps this file, N this one and the later ones.
        // Any other text, an empty line included, asks again.
        if (line == "y" || line == "Y" || line == "yes")
            return 'y';
        if (line == "n" || line == "no")
            return 'n';
        if (line == "a" || line == "A" || line == "all")
            return 'a';
        if (line == "N" || line == "none")
            return 'N';
    }
}

/* True when the existing file at host is to be replaced. */
static bool Replace(const std::string &host, const struct stat &info)
{
    if (policy == Existing::REPLACE)
        return true;
    if (policy == Existing::KEEP)
        return false;
    if (!canAsk) {
        Complain("\"" + host + "\" exists and was kept (-y replaces existing files, -n keeps them)");
        keptUnasked++;
        return false;
    }
    char answer = AskAbout(host, !(info.st_mode & S_IWUSR));
    if (answer == 'a')
        policy = Existing::REPLACE;
    else if (answer == 'N')
        policy = Existing::KEEP;
    return answer == 'y' || answer == 'a';
}

int CreateUnlessKept(char *path)
{
    char host[HOST_PATH_SIZE];
    struct stat info;
    // lstat judges a link itself, so one that points nowhere still counts as an existing file. A
    // path with no host form goes straight to CreateOutputFile.
    if (ToHostPath(path, host, sizeof host) && lstat(host, &info) == 0 && !S_ISDIR(info.st_mode) &&
        !Replace(host, info))
        return CREATED_NOTHING;
    return CreateOutputFile(path);
}
