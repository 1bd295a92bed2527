#pragma once

#include <QString>

// A folder and a name joined with exactly one "/", also at the root.
QString JoinPath(const QString &folder, const QString &name);
