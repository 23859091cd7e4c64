/* Control identifiers of the layer program's dialogs. */
#define ID_AGREE 101
#define ID_TRI 102
#define ID_OPEN 103
#define ID_FIELD 104
#define ID_LABEL 105
#define ID_FRAME 106
#define ID_NOTES 107
#define ID_LOCKED 108
#define ID_OFF 109
#define ID_PLAIN 110
#define ID_HINT 111
#define ID_BAR 112
#define ID_BACK 113
