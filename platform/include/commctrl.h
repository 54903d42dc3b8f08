/*
 * The common controls' header, split from <windows.h> as it is on Windows:
 * the names, records and values of the one common control the programs use,
 * the tooltip ("tooltips_class32"), and the library's initialisation entry.
 * Include <windows.h> too; this header includes it for its own types.
 */
#ifndef DLG_COMMCTRL_H
#define DLG_COMMCTRL_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TOOLTIPS_CLASSA "tooltips_class32"

/* Tooltip styles */
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02

/* Tool flags */
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_SUBCLASS 0x0010

/* Tooltip messages */
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)

/* wParam of TTM_SETDELAYTIME */
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

/* Notifications, sent as WM_NOTIFY */
#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_NEEDTEXTA TTN_GETDISPINFOA
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)

/* A tool whose text is asked for, with TTN_NEEDTEXTA, each time it shows. */
#define LPSTR_TEXTCALLBACKA ((LPSTR)(LONG_PTR)-1)

typedef struct tagTOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
} TOOLINFOA, *LPTOOLINFOA;
/* The size of the record up to and including lParam, the smallest one the
   tooltip takes: 44 bytes in a 32-bit build, 64 in a 64-bit one. */
#define TTTOOLINFOA_V2_SIZE ((UINT)(offsetof(TOOLINFOA, lParam) + sizeof(LPARAM)))

typedef struct tagNMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
} NMTTDISPINFOA, *LPNMTTDISPINFOA;

/* Registers the common control classes; the programs find it by name. */
void WINAPI InitCommonControls(void);

#ifdef __cplusplus
}
#endif

#endif /* DLG_COMMCTRL_H */
