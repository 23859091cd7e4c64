/*
 * qel a on a file that is already there. An archive qel made is added to,
 * as other archivers do: its entries are kept, those of the names packed
 * again are replaced, its comment and solidity stay unless the command
 * line says otherwise. Anything else is left alone unless --force says to
 * write over it, and --replace starts a new archive in place of an old one.
 */
#ifndef QEL_TOOLS_ARCHIVE_UPDATE_H
#define QEL_TOOLS_ARCHIVE_UPDATE_H

#include <optional>
#include <string>
#include <vector>

#include "pack/archive_format.h"
#include "source_tree.h"

namespace qel {

/* The existing file cannot be added to or written over; what() says why
   and what to do, status is the exit code. */
struct UpdateRefused : SourceError {
    UpdateRefused(const std::string &text, int code) : SourceError(text), status(code) {}
    int status;
};

enum class StartAfresh { NO, REPLACE, FORCE }; /* --replace, --force */

class ArchiveUpdate {
public:
    /* Looks at what is at path; throws UpdateRefused. A module given (--sfx)
       lets an installer be added to. */
    ArchiveUpdate(const std::string &path, StartAfresh afresh, bool moduleGiven);
    ~ArchiveUpdate();
    ArchiveUpdate(const ArchiveUpdate &) = delete;
    ArchiveUpdate &operator=(const ArchiveUpdate &) = delete;

    /* An old archive whose entries are kept. */
    bool Adds() const { return adding; }
    bool Solid() const { return solid; }
    /* The old comment, when it had one. */
    const std::optional<Bytes> &Comment() const { return comment; }

    /*
     * Puts the old entries that no entry of fresh replaces (the same name,
     * letter case aside) before fresh, each replaced one where its old
     * entry stood. The old entries are unpacked into a scratch folder
     * inside folder (removed at destruction) with the password given,
     * which must be the archive's when it has encrypted entries. Throws
     * UpdateRefused.
     */
    void Merge(std::vector<SourceEntry> &fresh, const std::string &password, const std::string &folder);

private:
    std::string path, scratch;
    bool adding = false, solid = false, encrypted = false;
    std::optional<Bytes> comment;
    std::vector<std::pair<std::string, uint32_t>> attributes; /* old name folded, its DOS attributes */
};

} // namespace qel

#endif
