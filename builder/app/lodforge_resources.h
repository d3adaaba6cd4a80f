#pragma once
// The ids lodforge's resource script and its Win32 front end share. Plain macros, as the
// resource compiler reads this file too.

/// The about box.
#define IDD_ABOUTBOX 100
/// "&About lodforge...", the system menu's entry for the about box.
#define IDS_ABOUTBOX 101
/// The "Build New Theater" dialog.
#define IDD_BUILD_DIALOG 102
/// The busy animation clip the dialog plays during a build.
#define IDR_BUSY_CLIP 129
/// The program icon.
#define IDI_PROGRAM 132

/// The system menu's about command (a multiple of 16: the system keeps the low four bits).
#define IDM_ABOUTBOX 0x0010

// The dialog's controls besides Create (IDOK) and Cancel (IDCANCEL).
/// The read-only theater directory field.
#define IDC_DIRECTORY 1000
#define IDC_PROGRESS 1001
/// The pass or status text.
#define IDC_PASS_TEXT 1002
/// "Textures: %d".
#define IDC_TEXTURES_COUNTER 1003
#define IDC_ANIMATION 1004
/// "fbm: %d".
#define IDC_FAR_TILE_COUNTER 1005

/// A static without an id of its own.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

/// The message the dialog posts itself to start an "auto" build (WM_USER + 1).
#define WM_AUTO_START 1025
