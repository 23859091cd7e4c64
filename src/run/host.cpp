/*
 * Defines the core's pointer to its host, null until set.
 */
#include "run/host.h"

const CoreHost *coreHost;
