#include "script/tokens.h"

/*
 * The value of a condition operand: an optional "!", then "$" and a check-box
 * identifier of window, a number, or a variable name. The "!" gives 1 for 0
 * and 0 for anything else.
 */
int32_t EvaluateOperand(HWND window, const char *text)
{
    int negate = 0;
    int32_t value;
    if (*text == '!') {
        negate = 1;
        text++;
    }
    if (*text == '$')
        value = (int32_t)IsDlgButtonChecked(window, ParseNumber(text + 1));
    else if (*text >= '0' && *text <= '9')
        value = ParseNumber(text);
    else
        value = GetVariable(text);
    return negate ? value == 0 : value;
}
