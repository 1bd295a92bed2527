#include "common/Shared.h"

// All zero and manual until the main window's creation resets them.
int XPos = 0;
int YPos = 0;
qint16 CellX = 0;
qint16 CellY = 0;
qint16 CellW = 0;
qint16 CellH = 0;
qint16 ImgX = 0;
qint16 ImgY = 0;
qint16 ImgW = 0;
qint16 ImgH = 0;
bool AutoMode = false;

QString EditorName;
QString IniFileName;
QString SavedStatus;
QMainWindow *MainForm = nullptr;
