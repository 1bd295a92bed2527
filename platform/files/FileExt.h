#pragma once

#include <QString>

// The extension of a file name or mask, with its dot: the text from the last "." that comes
// after every "/" and ":" to the end. "*.bmp" gives ".bmp", "*.*" gives ".*"; a name with no
// such dot gives an empty text.
QString ExtractFileExt(const QString &fileName);
