/*
 * The product's entry in the system's list of installed programs: the key
 * Software\Microsoft\Windows\CurrentVersion\Uninstall\<id> of the machine,
 * or of the current user when the machine's cannot be written (on Linux,
 * in the layer's registry store under the same key).
 */
#ifndef QEL_UNINSTALL_REGISTRATION_H
#define QEL_UNINSTALL_REGISTRATION_H

#include <stdint.h>

#include "run/run_state.h"

struct Product {
    char name[PATH_SIZE];
    char id[PATH_SIZE];
    char version[PATH_SIZE];
    char publisher[PATH_SIZE];
    char root[32]; /* the root the entry went under, by name */
};

/* Writes the entry for the uninstaller program in folder (both full module
   paths); sets product->root. 1 on success. */
int RegisterProduct(Product *product, const char *folder, const char *program, uint32_t kibibytes);

/* Removes the entry. 1 when it is gone. */
int UnregisterProduct(const Product *product);

#endif
