/* The window call the driver makes for its progress control, for test
   programs linked without the window layer (weak: the layer's own wins). */
#include "platform/platform.h"

__attribute__((weak)) LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)window;
    (void)message;
    (void)wParam;
    (void)lParam;
    return 0;
}
