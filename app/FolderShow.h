#pragma once

#include <QByteArray>

// Shows a file in the desktop's file manager: selected there, through the FileManager1 service
// of the session bus; where that fails, its folder opened with xdg-open, unless the desktop's
// default for folders is this program itself. When neither can show it, the error box says so.
// Nothing is waited for: the window goes on taking input meanwhile. path is the bytes the
// system names the file by.
void ShowInFolder(const QByteArray &path);
