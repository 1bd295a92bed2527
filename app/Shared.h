#pragma once

#include <QString>

class QMainWindow;

// The editor command, kept in the settings file.
extern QString EditorName;
// The settings file's path, worked out once at start-up.
extern QString IniFileName;
// The status text to put back when the "Copied to clipboard" notice ends.
extern QString SavedStatus;
// The one main window, from its construction to its destruction; dialogs use it as owner.
extern QMainWindow *MainForm;
