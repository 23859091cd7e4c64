/* Text of another code page in the module's own, through UTF-16. */
#include "platform/platform.h"

#include <stdlib.h>
#include <string.h>

int PlatformConvertText(UINT codePage, const char *text, int length, char *out, int size)
{
    if (size <= 0)
        return -1;
    if (length == 0) {
        out[0] = 0;
        return 0;
    }
    if (codePage == CP_UTF8 && GetACP() == CP_UTF8) {
        if (length >= size)
            return -1;
        memcpy(out, text, (size_t)length);
        out[length] = 0;
        return length;
    }
    WCHAR *wide = (WCHAR *)malloc((size_t)length * sizeof(WCHAR));
    int n = wide ? MultiByteToWideChar(codePage, 0, text, length, wide, length) : 0;
    int written = n ? WideCharToMultiByte(CP_ACP, 0, wide, n, out, size - 1, 0, 0) : 0;
    free(wide);
    if (!written)
        return -1;
    out[written] = 0;
    return written;
}
