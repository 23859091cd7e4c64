#include "script/script.h"

#include "archive/comment.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume_record.h"
#include "integrity/crc.h"
#include "run/run_state.h"

/* The script resource's data and size, or null when there is none. */
static const char *FindScriptResource(uint32_t *size)
{
    HRSRC found = FindResourceA(appInstance, SCRIPT_RESOURCE_NAME, RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(appInstance, found) : 0;
    const char *data = loaded ? (const char *)LockResource(loaded) : 0;
    *size = data ? (uint32_t)SizeofResource(appInstance, found) : 0;
    return data;
}

/*
 * Takes the script from the program's resource, else from the archive
 * comment. Returns 0 when the script the installer would run is damaged:
 * a resource that is not the one the integrity record proves (or missing
 * where the record names one), or a comment that cannot be read as its
 * writer stored it. The archive stream is back at its position on every
 * way out.
 */
int LoadScript()
{
    InstallScript = 0;
    scriptLength = 0;
    uint32_t size;
    const char *resource = FindScriptResource(&size);
    int proved = recordCoversResource; /* set only with a record that holds */
    if (resource) {
        SetScriptText(resource, size);
        return !proved || ~UpdateCrc(0xFFFFFFFFu, (const uint8_t *)resource, size) == recordedResourceCrc;
    }
    if (proved)
        return 0;
    if (!archiveHasComment || !ArchiveStream)
        return 1;
    ArchivePos position = TellStream(ArchiveStream);
    const uint8_t *text;
    uint32_t length;
    int state = ReadComment(&text, &length);
    if (state == COMMENT_READ)
        SetScriptText((const char *)text, length);
    SeekStream(ArchiveStream, position, SEEK_FROM_START);
    return state != COMMENT_DAMAGED;
}
