/*
 * The texts the module shows and the names of its message dialogs, in one
 * place: the messages of the core, the message dialogs' text controls, the
 * icon, and the message boxes shown where no dialog can be.
 */
#ifndef QEL_RUN_MESSAGES_H
#define QEL_RUN_MESSAGES_H

#include "run/module_texts.h"
#include "run/text_numbers.h"

/* The messages the core may show, by the names of the module's dialogs. */
#define DIALOG_PASSWORD "Password"
#define DIALOG_OUT_OF_MEMORY "OutOfMemory"
#define DIALOG_WRITE_ERROR "WriteError"
#define DIALOG_HEADER_ERROR "HeaderError"
#define DIALOG_TRUNCATED "TruncatedArchive"
#define DIALOG_CANNOT_CREATE "CannotCreate"
#define DIALOG_CRC_ERROR "CrcError"
#define DIALOG_NOT_A_VOLUME "NotAVolume"
#define DIALOG_NEXT_VOLUME "NextVolume"
/* An entry whose name would leave the destination folder, or whose output
   path does not fit, is refused rather than written elsewhere or cut. */
#define DIALOG_UNSAFE_NAME "UnsafeName"
#define DIALOG_PATH_TOO_LONG "PathTooLong"
/* A later volume's integrity record does not hold: it is damaged or cut. */
#define DIALOG_DAMAGED_VOLUME "DamagedVolume"
/* The first encrypted entry after a new password failed its check. */
#define DIALOG_WRONG_PASSWORD "WrongPassword"

/* Static controls 100 to 109 of a message dialog hold its texts; their %%
   sequences are expanded when the dialog opens, so they can name the file. */
enum { MESSAGE_TEXT_FIRST = 100, MESSAGE_TEXT_LAST = 109 };

/* The check box of a message dialog that asks for no more messages of its
   kind during this extraction. */
enum { MESSAGE_QUIET_ID = 110 };

/* The destination the user gave is refused (SetDestination), or cannot be
   written (SetDestination from a control, and Extract). */
#define DIALOG_DESTINATION_RELATIVE "DestinationRelative"
#define DIALOG_DESTINATION_TOO_LONG "DestinationTooLong"
#define DIALOG_DESTINATION_UNWRITABLE "DestinationNotWritable"

/* The program's icon, by its resource name. */
#define ICON_NAME "AppIcon"

/* The command line's usage, and the message for a switch it refuses. */
#define TEXT_USAGE ModuleText(IDS_USAGE)
#define TEXT_UNKNOWN_SWITCH_BEFORE ModuleText(IDS_UNKNOWN_SWITCH_BEFORE)
#define TEXT_SWITCH_NEEDS_BEFORE "The switch "
#define TEXT_SWITCH_NEEDS " needs "
#define TEXT_SWITCH_NEEDS_AFTER " after it"
/* platform.h's help switch: /? on Windows, --help on Linux */
#define TEXT_SWITCH_HELP ". Start it with " PLATFORM_HELP_SWITCH " for the switches it knows."
#define TEXT_INFO_PRODUCT "Product: "
#define TEXT_INFO_FILES "\nFiles:   "
#define TEXT_INFO_SIZE ", "
#define TEXT_INFO_KIB " KiB unpacked"
#define TEXT_INFO_FOLDER "\nFolder:  "
#define TEXT_INFO_NO_FOLDER "the current folder"
#define TEXT_CHECK_INTACT ModuleText(IDS_CHECK_INTACT)
/* Whatever kept a file out (a damaged file or archive, a refused name, no
   password): the messages and the exit code say which. */
#define TEXT_CHECK_DAMAGED ModuleText(IDS_CHECK_DAMAGED)
/* What /CHECK says of a damaged installer whose files are whole. */
#define TEXT_CHECK_OUTSIDE "damaged: the archive outside its files (its headers, script or integrity record)"
#define TEXT_NO_ANSWERS ModuleText(IDS_NO_ANSWERS)
#define TEXT_NO_LOG ModuleText(IDS_NO_LOG)
#define TEXT_NOT_STARTED_BEFORE ModuleText(IDS_NOT_STARTED_BEFORE)
#define TEXT_NOT_STARTED_AFTER ModuleText(IDS_NOT_STARTED_AFTER)

/* The names by which a script's Messages blocks give the module's own
   message texts in the user's language (script/language.h); a message box
   that stands for a dialog where none can be shown has the dialog's name. */
#define MESSAGE_DAMAGED_INSTALLER_NAME "DamagedInstaller"
#define MESSAGE_NO_VOLUME_NAME_NAME "NoVolumeName"
#define MESSAGE_NOT_A_VOLUME_NAME DIALOG_NOT_A_VOLUME
#define MESSAGE_DAMAGED_VOLUME_NAME DIALOG_DAMAGED_VOLUME
#define MESSAGE_NO_CONTINUATION_NAME "NoContinuation"

/* A second installation into a folder waits for the first, this long at most. */
#define TEXT_NO_SPACE_BEFORE "The installation needs "
#define TEXT_NO_SPACE_FREE " KB of disk space and "
#define TEXT_NO_SPACE_AFTER ModuleText(IDS_NO_SPACE_AFTER)
#define TEXT_FOREIGN_JOURNAL_BEFORE "Another user's interrupted installation left "
#define TEXT_FOREIGN_JOURNAL_AFTER ModuleText(IDS_FOREIGN_JOURNAL_AFTER)
#define TEXT_FOLDER_BUSY_BEFORE "Another installation into "
#define TEXT_FOLDER_BUSY_AFTER ModuleText(IDS_FOLDER_BUSY_AFTER)
#define TEXT_UNINSTALL_BUSY ModuleText(IDS_UNINSTALL_BUSY)

/* The three start-up messages, shown before any dialog can be. */
#define STARTUP_CAPTION "Installer"
/* ... the path: the system's reason, and a full stop. */
#define TEXT_CANNOT_OPEN_SELF ModuleText(IDS_CANNOT_OPEN_SELF)
#define TEXT_CANNOT_FIND_SELF ModuleText(IDS_CANNOT_FIND_SELF)
#define TEXT_NO_ARCHIVE ModuleText(IDS_NO_ARCHIVE)
#define TEXT_DAMAGED_INSTALLER ModuleText(IDS_DAMAGED_INSTALLER)

/* The uninstaller's texts. */
#define DIALOG_CONFIRM_UNINSTALL "ConfirmUninstall"
#define UNINSTALL_CAPTION "Uninstall"
#define TEXT_CONFIRM_BEFORE "Do you want to remove "
#define TEXT_CONFIRM_AFTER ModuleText(IDS_CONFIRM_AFTER)
#define TEXT_NO_RECORD ModuleText(IDS_NO_RECORD)
#define TEXT_DAMAGED_RECORD ModuleText(IDS_DAMAGED_RECORD)
#define TEXT_UNINSTALLER_ONLY ModuleText(IDS_UNINSTALLER_ONLY)
#define TEXT_UNDONE ModuleText(IDS_UNDONE)
#define TEXT_RECORD_NOT_OWNED ModuleText(IDS_RECORD_NOT_OWNED)
#define TEXT_REMOVED_AFTER ModuleText(IDS_REMOVED_AFTER)
#define TEXT_NOT_REMOVED_AFTER ModuleText(IDS_NOT_REMOVED_AFTER)
#define TEXT_TRY_AGAIN ModuleText(IDS_TRY_AGAIN)
#define TEXT_TRY_AGAIN_AS_OWNER ModuleText(IDS_TRY_AGAIN_AS_OWNER)
#define TEXT_TRY_AGAIN_MENDED ModuleText(IDS_TRY_AGAIN_MENDED)
#define TEXT_KEPT_CHANGED ModuleText(IDS_KEPT_CHANGED)
#define TEXT_AND_MORE "\n    and more"
#define TEXT_REGISTRY_PREFIX "registry key "
#define TEXT_NO_MEMORY \
    "There is not enough memory to run the installer. Close other programs and start the installer again."

/* The ends of a volume change, each around the volume's path (modulePath). */
#define TEXT_NO_VOLUME_NAME_BEFORE ModuleText(IDS_NO_VOLUME_NAME_BEFORE)
#define TEXT_NO_VOLUME_NAME_AFTER ModuleText(IDS_NO_VOLUME_NAME_AFTER)
#define TEXT_NOT_A_VOLUME_BEFORE ""
#define TEXT_NOT_A_VOLUME_AFTER ModuleText(IDS_NOT_A_VOLUME_AFTER)
#define TEXT_DAMAGED_VOLUME_BEFORE "The volume "
#define TEXT_DAMAGED_VOLUME_AFTER ModuleText(IDS_DAMAGED_VOLUME_AFTER)
#define TEXT_NO_CONTINUATION_BEFORE ""
#define TEXT_NO_CONTINUATION_AFTER ModuleText(IDS_NO_CONTINUATION_AFTER)

#endif
