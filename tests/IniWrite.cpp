// Writes one settings value, as the program does, for a test that runs it as another user:
// ini-write FILE SECTION KEY VALUE. The error's message goes to standard error.

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "platform/files/IniFile.h"
#include "platform/forms/Exception.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fputs("usage: ini-write FILE SECTION KEY VALUE\n", stderr);
        return 2;
    }
    try {
        IniFile(args[1]).WriteString(args[2], args[3], args[4]);
    } catch (const Exception &e) {
        std::fputs(e.what(), stderr);
        return 1;
    }
    return 0;
}
