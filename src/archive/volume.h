/*
 * Continuation into further volumes: setup.exe, setup.q00, setup.q01, ...
 */
#ifndef QEL_ARCHIVE_VOLUME_H
#define QEL_ARCHIVE_VOLUME_H

extern const char ArchiveExtension[4];    /* "qel" */
extern const char ExecutableExtension[4]; /* "exe" */
extern const char VolumeStartNumber[3];   /* "00" */

/* Rewrites modulePath into the next volume's name; 0 when it has no room. */
int NextVolumeName();

/* Opens the next volume and its continued entry; returns only on success. */
int OpenNextVolume();

/* Shows the next-volume dialog; exit code 7 when it cannot be shown. */
void AskForNextVolume();

#endif
