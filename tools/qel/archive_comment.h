/*
 * The comment of the open archive (the install script), read as the
 * installer reads it: stored or compressed, and only when its check value
 * holds.
 */
#ifndef QEL_TOOLS_ARCHIVE_COMMENT_H
#define QEL_TOOLS_ARCHIVE_COMMENT_H

#include <optional>
#include <string>

enum class CommentState { NONE, READ, DAMAGED };

/* Reads the comment of the archive OpenArchive opened (the decoder's
   buffers allocated); the stream's position is lost. */
CommentState ReadArchiveComment(std::string &text);

#endif
