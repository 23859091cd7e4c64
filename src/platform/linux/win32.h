/*
 * Our own Win32 subset for Linux: exactly the types, constants and calls that
 * the installer module uses, declared with their platform names and
 * signatures so that the module's code reads the same on both systems.
 *
 * Integer widths follow 32-bit Windows (LONG and DWORD are 32 bits); handles
 * and the pointer-sized message parameters are pointer-sized.
 */
#ifndef QEL_PLATFORM_LINUX_WIN32_H
#define QEL_PLATFORM_LINUX_WIN32_H

#include <stddef.h>
#include <stdint.h>

#define WINAPI
#define CALLBACK
#define APIENTRY

/* Declares the slice of the Win32 interface that windowed code needs, from basic types up to
   prototypes; there are no function bodies, and the only logic is in the macros that pack, unpack
   and test values. Most handles point to structs left incomplete here, so callers pass them on
   without looking inside. In a window's life, a WNDPROC goes into a WNDCLASSA, CreateWindowExA
   makes a window of that class, and the GetMessageA and DispatchMessageA loop hands it messages
   whose meaning lies in the two pointer-sized parameters. Most calls that obtain something have a
   partner that gives it back, such as GetDC and ReleaseDC. */
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
/* Not a plain long, which is 8 bytes on 64-bit Linux and would change struct layouts and the
   wraparound of 32-bit arithmetic. */
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
/* Pointer-sized in spite of its name, so LOWORD and HIWORD can take a message parameter or a
   pointer without a narrowing cast. */
typedef ULONG_PTR DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef BYTE *LPBYTE;
typedef DWORD *LPDWORD;
typedef LONG HRESULT;
typedef LONG LSTATUS;
typedef DWORD REGSAM;
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME;

/* Being void *, this accepts any object pointer unchecked. The handles to named structs below are
   distinct types, so passing an HWND where an HDC is wanted fails to compile. */
typedef void *HANDLE;
typedef struct QelWindow *HWND;
typedef struct QelInstance *HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct QelGdiObject *HGDIOBJ;
/* The same type as HGDIOBJ, so DeleteObject takes a brush or a font without a cast; in return the
   compiler can't tell the two apart. */
typedef HGDIOBJ HBRUSH;
typedef HGDIOBJ HFONT;
typedef struct QelIcon *HICON;
typedef HICON HCURSOR;
typedef struct QelMenu *HMENU;
typedef struct QelDeviceContext *HDC;
typedef struct QelResource *HRSRC;
typedef HANDLE HGLOBAL;
typedef struct QelRegion *HRGN;
typedef struct QelKey *HKEY;
typedef HKEY *PHKEY;
typedef struct QelConversation *HCONV;
typedef struct QelStringHandle *HSZ;
typedef struct QelDdeData *HDDEDATA;

#define TRUE 1
#define FALSE 0
/* Carries a 16-bit number in a pointer: 32512 becomes the pointer value 0x7F00. It is no address
   and must not be read as a string; IS_INTRESOURCE tells the two forms apart. */
#define MAKEINTRESOURCEA(i) ((LPSTR)(ULONG_PTR)(WORD)(i))
/* The first argument becomes the low half: MAKELONG(0x1234, 0xABCD) gives the bits 0xABCD1234, a
   negative LONG. The high half is widened to DWORD before the shift, since a WORD would be
   promoted to signed int and shifted into its sign bit. */
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b) & 0xffff))) << 16))
/* The step through DWORD stops sign extension on 64-bit: MAKEWPARAM(0, 0x8000) is 0x80000000, not
   0xFFFFFFFF80000000. */
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
/* The result is unsigned, so a packed -1 comes back as 65535; cast it to a signed 16-bit type
   where negative values can occur. */
#define LOWORD(l) ((WORD)((DWORD_PTR)(l) & 0xffff))
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
/* Red lies in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211, the reverse of the usual web
   order. Each part is cut to 8 bits, so 256 turns into 0 and not into 255. */
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)((c) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
/* By Win32 convention a dialog procedure returns nonzero when it has handled the message and zero
   to leave it to the dialog's default handling; it doesn't call DefWindowProcA itself. */
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

/* In Win32 the right and bottom edges lie just outside the rectangle, so left 10 and right 110
   make a width of 100. */
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG;

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    /* Win32 also takes a system colour index plus one here, cast to a brush, so that index 0
       differs from no brush: COLOR_WINDOW (5) is passed as 6. */
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA;

/* The fields run in the exact reverse of CreateWindowExA's parameters, so height comes before
   width and y before x; a positional initialiser in the usual order would swap them. In Win32,
   WM_CREATE's lParam points to this struct, and lpCreateParams holds the call's last argument. */
typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA;

/* Window messages. */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
/* In Win32 this one ends the message loop: GetMessageA returns 0 for it, and it isn't dispatched
   to a window procedure. */
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
/* In Win32 the last message a window gets, after its children are gone, so data tied to the window
   can be released here but not used later. */
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_NEXTDLGCTL 0x0028
#define WM_TIMER 0x0113
#define WM_ENTERIDLE 0x0121
/* The seven colour messages have consecutive numbers, 0x0132 to 0x0138. In Win32 the handler
   returns the background brush, which must outlive the painting that uses it. */
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
/* Numbers from here on belong to the window's class, so they mean something only together with the
   receiver: PBM_SETRANGE is 0x0401 for a progress bar, and another class may use 0x0401 otherwise. */
#define WM_USER 0x0400
#define WM_APP 0x8000

/* Keys and system commands. */
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
/* From here on the key codes coincide with printable characters: 0x25 is VK_LEFT in WM_KEYDOWN but
   '%' in WM_CHAR, and 0x2E is VK_DELETE or '.'. Check the message before comparing. */
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
/* Win32 uses the low four bits of WM_SYSCOMMAND's wParam internally, so mask it with 0xFFF0 before
   comparing. */
#define SC_CLOSE 0xF060

/* Button messages, states and notifications. */
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2
#define BN_CLICKED 0
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
/* Notifications arrive in the high word of WM_COMMAND's wParam and the control's id in the low
   word: EN_CHANGE from control 100 is 0x03000064. As BN_CLICKED is 0, a click leaves just the id. */
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501
#define EM_SETSEL 0x00B1
#define EM_LIMITTEXT 0x00C5

/* The progress bar of the common controls. */
#define PROGRESS_CLASSA "msctls_progress32"
#define ICC_PROGRESS_CLASS 0x00000020
#define PBS_SMOOTH 0x01
/* In Win32 both ends are packed into lParam, 16 bits each: 0 to 100 is MAKELPARAM(0, 100), or
   0x00640000. Larger ends need PBM_SETRANGE32, which takes them in wParam and lParam. */
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

typedef struct {
    int iLow;
    int iHigh;
} PBRANGE, *PPBRANGE;

typedef struct tagINITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

/* List boxes. */
#define LBS_NOTIFY 0x0001L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LB_ADDSTRING 0x0180
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
/* In Win32 this copies with no size limit. Ask LB_GETTEXTLEN first and allow one byte more, as
   that length leaves out the terminating null. */
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
/* LB_GETCURSEL also returns this when nothing is selected, so test for it before using the result
   as an index. */
#define LB_ERR (-1)
#define LBN_SELCHANGE 1

/* Dialog command identifiers. */
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

/* Window styles. */
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
/* Two bits, WS_BORDER and WS_DLGFRAME together. Test it as (style & WS_CAPTION) == WS_CAPTION,
   since a plain nonzero test also passes for a window with just a border. */
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
/* Shares its bit with WS_MINIMIZEBOX, as WS_TABSTOP does with WS_MAXIMIZEBOX: on a control the bit
   steers keyboard movement, on a framed window it adds a title-bar button. */
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_EX_CLIENTEDGE 0x00000200L
/* The low 16 style bits are read by window class: 0x80 is DS_MODALFRAME on a dialog,
   ES_AUTOHSCROLL on an edit field and SS_NOPREFIX on a static text. */
#define DS_MODALFRAME 0x80L
#define DS_SETFONT 0x40L
#define DS_NOIDLEMSG 0x100L
#define DS_CENTER 0x0800L
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define BS_PUSHBUTTON 0x0L
#define BS_DEFPUSHBUTTON 0x1L
#define BS_CHECKBOX 0x2L
#define BS_AUTOCHECKBOX 0x3L
#define BS_RADIOBUTTON 0x4L
#define BS_3STATE 0x5L
#define BS_AUTO3STATE 0x6L
#define BS_GROUPBOX 0x7L
#define BS_AUTORADIOBUTTON 0x9L
/* The button kinds are numbers, not flags: BS_AUTOCHECKBOX (3) contains the bits of
   BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2). Mask the style first, then compare for equality. */
#define BS_TYPEMASK 0xFL
#define SS_LEFT 0x0L
#define SS_CENTER 0x1L
#define SS_RIGHT 0x2L
#define SS_ICON 0x3L
#define SS_SIMPLE 0xBL
#define SS_LEFTNOWORDWRAP 0xCL
#define SS_TYPEMASK 0x1FL
#define SS_NOPREFIX 0x80L
#define SS_PATHELLIPSIS 0x8000L

/* Window-data indexes, class resources, system colours. */
#define GWLP_WNDPROC (-4)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_USERDATA (-21)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
/* The same value as IDI_APPLICATION; only the call, LoadCursorA or LoadIconA, decides which is
   meant. */
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18

/* Message boxes. */
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
/* The icons are numbers in the second hex digit, so use one at a time: MB_ICONHAND |
   MB_ICONQUESTION is 0x30, which is MB_ICONEXCLAMATION. */
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_YESNO 0x00000004L
/* Separates the button set from the icon: MB_YESNO | MB_ICONQUESTION is 0x24, and masking leaves
   4, MB_YESNO. */
#define MB_TYPEMASK 0x0000000FL

/* Painting. */
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_NOERASE 0x0020
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_ALLCHILDREN 0x0080

/* Fonts. */
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_BOLD 700
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define DRAFT_QUALITY 1
#define ANSI_CHARSET 0

/* Resources. */
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)
/* True when nothing is set above the low 16 bits, which includes a null pointer. */
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

/* Registry. */
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
/* The predefined keys are marker values in pointer form, not addresses of a QelKey, so they must
   be recognised by comparison before a key is dereferenced. */
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_READ 0x20019
/* Shares the bit 0x20000 with KEY_READ, so a nonzero access & KEY_WRITE doesn't prove write
   access; test KEY_SET_VALUE. */
#define KEY_WRITE 0x20006
#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_DWORD 4
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_MORE_DATA 234L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_GEN_FAILURE 31L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_CANTWRITE 1013L

/* Processes and waiting. */
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STARTF_USESHOWWINDOW 0x00000001
#define CREATE_NO_WINDOW 0x08000000
/* An ordinary number that a process may also exit with, so a finished process can look like a
   running one; waiting on its handle settles it. */
#define STILL_ACTIVE 259u

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

/* Win32 expects cb to hold the struct's size and unused fields to be zero. wShowWindow counts only
   when dwFlags has STARTF_USESHOWWINDOW. */
typedef struct _STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

/* On success the caller owns both handles and closes each with CloseHandle, even when only the
   process is waited for. */
typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

/* System version. */
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

typedef struct _OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFOA, *LPOSVERSIONINFOA;

/* File attributes. */
#define FILE_ATTRIBUTE_READONLY 0x01
#define FILE_ATTRIBUTE_HIDDEN 0x02
#define FILE_ATTRIBUTE_SYSTEM 0x04
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_ARCHIVE 0x20
#define FILE_ATTRIBUTE_NORMAL 0x80
/* Counts the terminating null, so a path has at most 259 characters. */
#define MAX_PATH 260

/* Code pages: the module's own (the process's; UTF-8 here), the archive
   names' OEM set and older scripts' ANSI set are converted from. */
#define CP_ACP 0
#define CP_UTF8 65001
UINT GetACP(void);

/* DDE management library. */
#define APPCMD_CLIENTONLY 0x00000010L
#define CP_WINANSI 1004
#define XCLASS_FLAGS 0x4000
#define XTYPF_NOBLOCK 0x0002
#define XTYP_EXECUTE (0x0050 | XCLASS_FLAGS)
#define XCLASS_DATA 0x2000
#define XTYP_REQUEST (0x00B0 | XCLASS_DATA)
#define CF_TEXT 1
#define DMLERR_NO_ERROR 0
#define DMLERR_DLL_NOT_INITIALIZED 0x4003
#define DMLERR_NO_CONV_ESTABLISHED 0x400A
#define TIMEOUT_ASYNC 0xFFFFFFFFu

typedef HDDEDATA (*PFNCALLBACK)(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR);

typedef struct tagCONVCONTEXT {
    UINT cb;
    UINT wFlags;
    UINT wCountryID;
    int iCodePage;
    DWORD dwLangID;
    DWORD dwSecurity;
    void *qos;
} CONVCONTEXT, *PCONVCONTEXT;

/* Shell: folder browser and its task allocator. */
#define BIF_RETURNONLYFSDIRS 0x0001
#define BIF_NEWDIALOGSTYLE 0x0040
#define BFFM_INITIALIZED 1
/* In Win32 the browse callback sends this on BFFM_INITIALIZED to preselect a folder; a wParam of
   TRUE says that lParam is a path string and not an item list. */
#define BFFM_SETSELECTIONA (WM_USER + 102)
#define S_OK ((HRESULT)0)
/* The cast to a 32-bit signed HRESULT makes this negative, which is what FAILED tests; as a bare
   long on 64-bit Linux the constant would be positive. */
#define E_FAIL ((HRESULT)0x80004005L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

typedef struct _ITEMIDLIST *LPITEMIDLIST;
typedef const struct _ITEMIDLIST *LPCITEMIDLIST;
typedef LPITEMIDLIST PIDLIST_ABSOLUTE;
typedef LPCITEMIDLIST PCIDLIST_ABSOLUTE;
typedef int (*BFFCALLBACK)(HWND, UINT, LPARAM, LPARAM);

typedef struct _browseinfoA {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    LPSTR pszDisplayName;
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
} BROWSEINFOA, *LPBROWSEINFOA;

/* The shell's task allocator: only the calls the module makes. */
struct IMalloc {
    /* These are plain member functions, not virtual ones, so calls bind directly and the struct
       has no COM function table. */
    void *Alloc(size_t size);
    void Free(void *block);
    ULONG Release();
};
typedef IMalloc *LPMALLOC;

/* USER32 */
ATOM RegisterClassA(const WNDCLASSA *windowClass);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* By the Win32 contract the BOOL has three outcomes: positive for a message, 0 for WM_QUIT and -1
   for an error. A loop should test for more than 0. */
BOOL GetMessageA(MSG *msg, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG *msg);
LRESULT DispatchMessageA(const MSG *msg);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
/* Returns after the message is handled, so lParam may point to a local buffer; PostMessageA
   returns at once, and such a buffer could be gone by then. */
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetParent(HWND window);
BOOL IsWindow(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow(void);
DWORD GetWindowThreadProcessId(HWND window, LPDWORD process);
DWORD GetCurrentProcessId(void);
BOOL IsWindowEnabled(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus(void);
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR buffer, int size);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);
int GetClassNameA(HWND window, LPSTR name, int size);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
/* In Win32 this runs its own message loop until the dialog procedure calls EndDialog, whose result
   it returns; param arrives as lParam of WM_INITDIALOG. */
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc);
BOOL KillTimer(HWND window, UINT_PTR id);
BOOL InvalidateRect(HWND window, const RECT *rect, BOOL erase);
BOOL UpdateWindow(HWND window);
BOOL RedrawWindow(HWND window, const RECT *rect, HRGN region, UINT flags);
DWORD GetSysColor(int index);

/* GDI32 */
HBRUSH CreateSolidBrush(COLORREF colour);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
BOOL DeleteObject(HGDIOBJ object);
COLORREF SetTextColor(HDC context, COLORREF colour);
COLORREF SetBkColor(HDC context, COLORREF colour);
#define LOGPIXELSY 90
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC context);
int GetDeviceCaps(HDC context, int index);

/* COMCTL32 */
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *controls);

/* DDE management library */
UINT DdeInitializeA(DWORD *instance, PFNCALLBACK callback, DWORD command, DWORD reserved);
BOOL DdeUninitialize(DWORD instance);
HSZ DdeCreateStringHandleA(DWORD instance, LPCSTR text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ string);
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, PCONVCONTEXT context);
BOOL DdeDisconnect(HCONV conversation);
HDDEDATA DdeClientTransaction(LPBYTE data, DWORD size, HCONV conversation, HSZ item, UINT format, UINT type,
                              DWORD timeout, LPDWORD result);
BOOL DdeFreeDataHandle(HDDEDATA data);
LPBYTE DdeAccessData(HDDEDATA data, LPDWORD size);
BOOL DdeUnaccessData(HDDEDATA data);

/* ADVAPI32 */
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
/* In Win32 size is both input and output: the buffer's capacity going in, the bytes stored or
   needed coming out. Set it again before each call. */
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegCloseKey(HKEY key);
LONG RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD size);
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE *data, DWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR valueName);
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD longestSubKey, LPDWORD longestClass, LPDWORD values, LPDWORD longestValueName,
                      LPDWORD longestValue, LPDWORD securitySize, PFILETIME lastWrite);

/* SHELL32 */
HRESULT SHGetMalloc(LPMALLOC *allocator);
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize(void);
PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA info);
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path);

/* KERNEL32 */
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
/* The command line is a writable LPSTR, because the Win32 contract allows the call to change it;
   pass a buffer, not a literal. */
BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
BOOL CloseHandle(HANDLE handle);
DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size);
DWORD GetTempPathA(DWORD size, LPSTR buffer);
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size);
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);
DWORD GetFileAttributesA(LPCSTR path);
BOOL GetVersionExA(LPOSVERSIONINFOA info);
/* The 32-bit millisecond count wraps after about 49.7 days. Unsigned subtraction still gives the
   elapsed time: from 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms. */
DWORD GetTickCount(void);
/* Read it straight after the failing call, since another call may replace the value. */
DWORD GetLastError(void);
void SetLastError(DWORD error);
[[noreturn]] void ExitProcess(UINT exitCode);

/* The entry routine that the module defines; the layer's main() calls it. */
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

#endif
