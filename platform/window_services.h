// SPDX-License-Identifier: GPL-3.0-or-later
// Window services: the dialog, its controls, the timer, message boxes and the file
// chooser, with the operations the editor calls. Texts cross this interface as
// Windows-1252 strings; paths in the file system's own encoding.
//
// Everything here runs on the window thread. Messages reach the dialog procedure one at
// a time: WM_INITDIALOG first, then WM_COMMAND and WM_TIMER. A message box or the file
// chooser runs its own loop, which goes on delivering timer ticks to the dialog.
#pragma once

#include "platform/win_types.h"

struct WindowHandle;
using HWND = WindowHandle*;

using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;

inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;  // wparam: the line the text goes before
inline constexpr UINT LB_DELETESTRING = 0x0182;  // wparam: the line removed
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr LRESULT LB_ERR = -1;

inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD EN_CHANGE = 0x0300;

inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
// Icons. A box without one takes the usual icon of its kind: a question for Yes/No, an
// error for the caption "Erreur", a warning for "Attention", information otherwise.
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONMASK = 0xF0;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// ---- dialog templates ----------------------------------------------------------------

enum class ControlKind { GroupBox, Static, Edit, PushButton, DefPushButton, AutoCheckBox, ListBox };

// Control styles (the ones the templates use).
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD LBS_NOTIFY = 0x0001;
// Dialog styles.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD DS_MODALFRAME = 0x80;

inline constexpr int ID_NONE = -1;  // a control without identifier

// The dialog's font, or a fixed-width face of the same size (for text set in columns).
enum class ItemFont { Dialog, Fixed };

struct DialogItem {
    int id;
    ControlKind kind;
    const char* text;  // Windows-1252
    int x, y, cx, cy;  // dialog units
    DWORD style;
    ItemFont font = ItemFont::Dialog;
};

struct DialogTemplate {
    const char* name;
    int x, y, cx, cy;  // dialog units
    const char* font;
    int point_size;
    DWORD style;
    const char* caption;
    const DialogItem* items;
    int item_count;
};

// Shows the modal dialog; returns the result given to EndDialog.
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC proc,
                                LPARAM param);
// The same dialog without its own loop: created, initialised and shown, then returned.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC proc,
                                LPARAM param);
BOOL DestroyWindow(HWND window);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
// Copies at most size - 1 characters and a terminating zero; returns the count copied.
UINT GetDlgItemTextA(HWND dialog, int id, char* text, int size);
BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);
BOOL SetWindowTextA(HWND window, const char* text);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
HWND SetFocus(HWND window);
HWND GetFocus();
// The window of this program that has the user's attention, or null.
HWND GetActiveWindow();
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
// A question with three buttons of the caller's own texts (Windows-1252), in that order:
// returns IDYES for the first, IDNO for the second, IDCANCEL for the third (and for
// Escape or the close box).
int MessageBoxChoiceA(HWND owner, const char* text, const char* caption, const char* yes, const char* no,
                      const char* cancel);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);


// ---- file chooser --------------------------------------------------------------------

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    const char* lpstrFilter;  // pairs of zero-terminated texts, ended by an empty one
    char* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // in: the filter shown first (from 1; 0 the first); out: the one chosen
    char* lpstrFile;  // in: the name preselected; out: the chosen path
    DWORD nMaxFile;
    char* lpstrFileTitle;
    DWORD nMaxFileTitle;
    const char* lpstrInitialDir;
    const char* lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    const char* lpstrDefExt;
};

// The open-file chooser. On a confirmed choice the path is in lpstrFile and the result is
// TRUE; on cancel lpstrFile is left as it was. A path longer than nMaxFile - 1 is refused
// with a message and counts as a cancel.
BOOL GetOpenFileNameA(OPENFILENAMEA* request);
// The save-file chooser, the same way; with OFN_OVERWRITEPROMPT it asks before a chosen
// file that exists is taken.
BOOL GetSaveFileNameA(OPENFILENAMEA* request);

// ---- process -------------------------------------------------------------------------

// The process's current directory, at most size - 1 characters; returns its length, or
// 0 when it cannot be had.
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
// The path of the running program (links resolved), when it fits in size - 1 characters;
// returns its length, or 0 when it cannot be had or does not fit. Only the program itself
// (module nullptr) is known.
DWORD GetModuleFileNameA(HINSTANCE module, char* buffer, DWORD size);

inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for anything else that is
// there (links followed), INVALID_FILE_ATTRIBUTES when nothing is.
DWORD GetFileAttributesA(const char* path);
