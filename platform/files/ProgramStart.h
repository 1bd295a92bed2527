#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// The program that a command names, its own words, and lastArgument as one more, never split
// or interpreted, as the bytes the program gets: blanks separate words, double quotes group
// them and """ is a literal quote. Empty when the command names no program.
QByteArrayList CommandLine(const QString &command, const QByteArray &lastArgument);

// Starts the program that a command names, with the command's own words as its arguments and
// lastArgument as one more, byte for byte (a path need not be UTF-8), never split or
// interpreted: there is no shell. Blanks separate words, double quotes group them and """ is
// a literal quote. The program runs detached, in this process's current directory.
// Returns 0 once it started, else the old error numbers: 2 no such program (also an empty
// command), 3 no such folder, 5 not executable, 11 not a program the system can run, 31 any
// other failure.
int StartProgram(const QString &command, const QByteArray &lastArgument);

// A path as one word of such a command: quoted when it holds a blank or a quote.
QString QuotedProgramPath(const QString &path);
