/*
 * Defines the variables the program's parts share; MainForm starts null.
 */
#include "app/Shared.h"

QString EditorName;
QString IniFileName;
QString SavedStatus;
QMainWindow *MainForm = nullptr;
