#pragma once

#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "app/Main.h"
#include "platform/files/DirSearch.h"
#include "platform/forms/ModalForm.h"

// Drives the main window without a user, for the tests, the benchmark and the probe.

// Answers the load dialog with OK, a folder and an extension, and makes the folder the
// current directory as the directory list does. onAnswer runs as the answer is given, just
// before the load begins.
inline void AnswerOk(TMainForm &form, const QString &folder, const QString &ext,
                     std::function<void()> onAnswer = {})
{
    form.AskLoadPath = [folder, ext, onAnswer](QString &Dir, QString &Ext) -> qint16 {
        QDir::setCurrent(folder);
        Dir = folder;
        Ext = ext;
        if (onAnswer)
            onAnswer();
        return mrOk;
    };
}

// Shows the window and resizes it so that the gallery's outer width is width; a window
// manager may take a few rounds to agree.
inline void SizeDisplayTo(TMainForm &form, int width)
{
    if (!form.isVisible())
        form.show();
    for (int tries = 0; tries < 50 && form.Display->width() != width; ++tries) {
        form.resize(form.width() + width - form.Display->width(), form.height());
        QCoreApplication::processEvents();
    }
}

// Makes the cells of the files named, in that order, as a load makes them after its search:
// from LoadDir, or from the current directory while that is empty.
inline void LoadNamed(TMainForm &form, const QStringList &names)
{
    const QString dir = form.LoadDir;
    if (dir.isEmpty())
        form.LoadDir = QDir::currentPath();
    std::vector<DirEntry> entries;
    for (const QString &name : names)
        entries.push_back({QFile::encodeName(name)});
    form.LoadEntries(entries);
    form.LoadDir = dir;
}
