/*
 * Maps ReadComment's result to a CommentState; text changes only on READ, and any result not
 * listed counts as DAMAGED.
 */
#include "archive_comment.h"

#include "archive/comment.h"

CommentState ReadArchiveComment(std::string &text)
{
    const uint8_t *bytes;
    uint32_t length;
    switch (ReadComment(&bytes, &length)) {
    case COMMENT_NONE:
        return CommentState::NONE;
    case COMMENT_READ:
        text.assign((const char *)bytes, length);
        return CommentState::READ;
    }
    return CommentState::DAMAGED;
}
