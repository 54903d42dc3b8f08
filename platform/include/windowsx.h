/*
 * The message crackers' header, split from <windows.h> as it is on Windows:
 * the signed pointer coordinates of a mouse message's lParam.
 */
#ifndef DLG_WINDOWSX_H
#define DLG_WINDOWSX_H

#include <windows.h>

#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

#endif /* DLG_WINDOWSX_H */
