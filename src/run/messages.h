/*
 * The texts the module shows and the names of its message dialogs, in one
 * place: the messages of the core, the message dialogs' text controls, the
 * icon, and the message boxes shown where no dialog can be.
 */
#ifndef QEL_RUN_MESSAGES_H
#define QEL_RUN_MESSAGES_H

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
#define TEXT_USAGE \
    "Usage: setup [switches]\n" \
    "  /S, --silent                   install without dialogs, each answered as its default button would\n" \
    "  /D=FOLDER, --target FOLDER     install into FOLDER (/D= comes last and may hold blanks)\n" \
    "  /LOG=FILE, --log FILE          write what the installation does to FILE\n" \
    "  /ANSWERS=FILE, --answers FILE  answer the dialogs from FILE\n" \
    "  /CHECK, --check                check every file of the installer and write nothing\n" \
    "  /LIST, --list                  list the files of the installer\n" \
    "  /INFO, --info                  show the product, its files and its folder, and install nothing\n" \
    "  /VERSION, --version            show the product and its version\n" \
    "  /NODISKSPACE, --nodiskspace    do not check the free space first\n" \
    "  -- NAME[=NUMBER]...            set variables of the script (a NAME alone: 1)\n" \
    "  /?, --help                     show this text\n" \
    "Exit codes: 0 done; 1 a file was not installed; 2 damaged installer or unknown switch; " \
    "3 a damaged file; 5 a write error; 6 the installer cannot read itself; 7 a volume is missing; " \
    "8 out of memory; 9 a system library is missing; 254 a dialog could not be answered; 255 stopped."
#define TEXT_UNKNOWN_SWITCH_BEFORE "The installer does not know the switch "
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
#define TEXT_CHECK_INTACT "The installer is intact: every file passed its check."
/* Whatever kept a file out (a damaged file or archive, a refused name, no
   password): the messages and the exit code say which. */
#define TEXT_CHECK_DAMAGED "Not every file of the installer would be installed (see the messages)."
/* What /CHECK says of a damaged installer whose files are whole. */
#define TEXT_CHECK_OUTSIDE "damaged: the archive outside its files (its headers, script or integrity record)"
#define TEXT_NO_ANSWERS "The installer cannot read its answers file."
#define TEXT_NO_LOG "The installer cannot create its log file. Name a file in a folder you may write to."
#define TEXT_NOT_STARTED_BEFORE "The installer could not start this program:\n\n"
#define TEXT_NOT_STARTED_AFTER "\n\nCheck that the program is installed, or start it yourself."

/* The three start-up messages, shown before any dialog can be. */
#define STARTUP_CAPTION "Installer"
/* ... the path: the system's reason, and a full stop. */
#define TEXT_CANNOT_OPEN_SELF "The installer cannot read its own program file "
#define TEXT_CANNOT_FIND_SELF "The installer cannot find its own program file"
#define TEXT_NO_ARCHIVE \
    "The installer holds no archive to install: it is damaged or incomplete. Obtain a fresh copy of the installer."
#define TEXT_DAMAGED_INSTALLER "This installer is damaged or incomplete. Download it again."

/* The uninstaller's texts. */
#define DIALOG_CONFIRM_UNINSTALL "ConfirmUninstall"
#define UNINSTALL_CAPTION "Uninstall"
#define TEXT_CONFIRM_BEFORE "Do you want to remove "
#define TEXT_CONFIRM_AFTER " and everything its installation added to this computer?"
#define TEXT_NO_RECORD \
    "The uninstaller finds no install record (uninstall.log) beside it, so it cannot tell what to remove. " \
    "Nothing was removed."
#define TEXT_DAMAGED_RECORD \
    "The uninstaller cannot read its install record (uninstall.log beside it): it is damaged. Nothing was removed. " \
    "Install the program again over the same folder, then uninstall it."
#define TEXT_UNINSTALLER_ONLY "This is an uninstaller: it holds no files to check or list."
#define TEXT_REMOVED_AFTER " has been removed from this computer."
#define TEXT_NOT_REMOVED_AFTER " could not be removed completely. These are left:"
#define TEXT_TRY_AGAIN "\n\nClose the programs that use them and start the uninstaller again."
#define TEXT_TRY_AGAIN_AS_OWNER \
    "\n\nYou may not remove them: start the uninstaller again as the user who installed the program " \
    "(with sudo for a program installed for everyone)."
#define TEXT_TRY_AGAIN_MENDED "\n\nMend what the reasons say, then start the uninstaller again."
#define TEXT_KEPT_CHANGED "\n\nThese files were changed after the installation and have been kept:"
#define TEXT_AND_MORE "\n    and more"
#define TEXT_REGISTRY_PREFIX "registry key "
#define TEXT_NO_MEMORY \
    "There is not enough memory to run the installer. Close other programs and start the installer again."

/* The ends of a volume change, each around the volume's path (modulePath). */
#define TEXT_NO_VOLUME_NAME_BEFORE "The installer cannot name the volume that follows "
#define TEXT_NO_VOLUME_NAME_AFTER \
    ": its path is too long. Move the installer and its volumes to a folder with a shorter path and start it again."
#define TEXT_NOT_A_VOLUME_BEFORE ""
#define TEXT_NOT_A_VOLUME_AFTER \
    " is not the next volume of this installer. Put the right volume in its place and start the installer again."
#define TEXT_DAMAGED_VOLUME_BEFORE "The volume "
#define TEXT_DAMAGED_VOLUME_AFTER " is damaged or incomplete. Obtain a fresh copy of it and start the installer again."
#define TEXT_NO_CONTINUATION_BEFORE ""
#define TEXT_NO_CONTINUATION_AFTER \
    " holds no continuation of the archive: the volume is damaged or belongs to another installer. " \
    "Obtain a fresh copy of it and start the installer again."

#endif
