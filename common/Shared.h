#pragma once

#include <QString>
#include <QtGlobal>

class QMainWindow;

// The variables that the main window, the dialogs and the about box share. This unit sits
// below all of them and includes nothing of the program's own.

// The gallery's layout parameters, in pixels from the top-left corner of its scrolled content.
// The parameters stay 16-bit, as the viewing dialog stores them; the placement cursor is
// 32-bit so that a folder of thousands of pictures lays out correctly.
extern int XPos;
extern int YPos;
extern qint16 CellX;
extern qint16 CellY;
extern qint16 CellW;
extern qint16 CellH;
extern qint16 ImgX;
extern qint16 ImgY;
extern qint16 ImgW;
extern qint16 ImgH;
extern bool AutoMode;

// The editor command, kept in the settings file.
extern QString EditorName;
// The settings file's path, worked out once at start-up.
extern QString IniFileName;
// The status text to put back when the "Copied to clipboard" notice ends.
extern QString SavedStatus;
// The one main window, from its construction to its destruction; dialogs use it as owner.
extern QMainWindow *MainForm;
