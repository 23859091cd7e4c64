/*
 * The numbers of the module's longer texts (resources/module_texts.rc), which the
 * module carries packed with its dialogs; src/run/messages.h names each as
 * TEXT_..., read through ModuleText().
 */
#ifndef QEL_RUN_TEXT_NUMBERS_H
#define QEL_RUN_TEXT_NUMBERS_H

#define IDS_USAGE 1
#define IDS_UNKNOWN_SWITCH_BEFORE 2
#define IDS_CHECK_INTACT 4
#define IDS_CHECK_DAMAGED 5
#define IDS_NO_ANSWERS 6
#define IDS_NO_LOG 7
#define IDS_NOT_STARTED_BEFORE 8
#define IDS_NOT_STARTED_AFTER 9
#define IDS_CANNOT_OPEN_SELF 10
#define IDS_CANNOT_FIND_SELF 11
#define IDS_NO_ARCHIVE 12
#define IDS_DAMAGED_INSTALLER 13
#define IDS_CONFIRM_AFTER 14
#define IDS_NO_RECORD 15
#define IDS_DAMAGED_RECORD 16
#define IDS_UNINSTALLER_ONLY 17
#define IDS_REMOVED_AFTER 18
#define IDS_NOT_REMOVED_AFTER 19
#define IDS_TRY_AGAIN 20
#define IDS_TRY_AGAIN_AS_OWNER 21
#define IDS_TRY_AGAIN_MENDED 22
#define IDS_KEPT_CHANGED 23
#define IDS_NO_VOLUME_NAME_BEFORE 24
#define IDS_NO_VOLUME_NAME_AFTER 25
#define IDS_NOT_A_VOLUME_AFTER 26
#define IDS_DAMAGED_VOLUME_AFTER 27
#define IDS_NO_CONTINUATION_AFTER 28
#define IDS_UNDONE 30
#define IDS_FOLDER_BUSY_AFTER 31
#define IDS_NO_SPACE_AFTER 32
#define IDS_FOREIGN_JOURNAL_AFTER 33
#define IDS_UNINSTALL_BUSY 34
#define IDS_RECORD_NOT_OWNED 35
/* What each status means (run/run_log.cpp): 0 to 9, 254, 255, any other,
   the uninstaller's 0 and 1, a signal. */
#define IDS_STATUS_0 40
#define IDS_STATUS_SIGNAL 55

#endif
