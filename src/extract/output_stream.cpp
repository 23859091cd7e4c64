#include "extract/extract.h"

FILE *OutputStream;
