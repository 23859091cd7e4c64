/*
 * Holds the pointer through which the core reaches its host.
 */
#include "extract/host.h"

const CoreHost *coreHost;
