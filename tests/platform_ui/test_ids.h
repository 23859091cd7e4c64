/* Control identifiers of the test dialogs. */
#define IDC_NAME 100
#define IDC_AGREE 101
#define IDC_TRI 102
#define IDC_TEXT 103
#define IDC_NEXT 104
#define IDC_FRAME 105
#define IDC_SHOW 106
#define IDC_MEMO 107
#define IDC_BAR 108
