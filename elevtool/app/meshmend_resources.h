#pragma once
// Windows only: the ids of meshmend's resources (meshmend.rc) and of the progress dialog's
// controls, shared by the resource script and the Win32 front end. Plain macros, as the
// resource compiler reads this file too.

/// The program icon, also the icon of the window class MainWindow.
#define IDI_MESHMEND 1224

/// The progress dialog LODInstallerDlg, known by its name.
#define IDD_PROGRESS_DIALOG L"LODInstallerDlg"

// The dialog's controls; Abort is IDCANCEL (2).
#define IDC_PROGRESS_BAR 24101
#define IDC_COUNTER_TEXT 24102
#define IDC_STAGE_TEXT 24103
#define IDC_DESCRIPTION 128

// The dialog's fixed texts, for the resource script; the front end checks at compile time
// that each is the program's own text (elevtool_texts.h, app_texts.h).
#define MESHMEND_ABORT_TEXT "Abort"
#define MESHMEND_INITIAL_DESCRIPTION \
  "Fixing the Terrain.lx normals may take from 2 to 5 minutes to complete depending your system. "
#define MESHMEND_FRAME_TITLE "Theater Terrain Installer"
#define MESHMEND_TITLE_TEXT "\n- Vantor 4 Terrain Normals Recalculation -\nVersion 1.5.2"
#define MESHMEND_CREDIT_LINE "Terrain tools for theater authors"
