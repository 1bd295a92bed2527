#pragma once

#include <QtTest>

#include "Driver.h"
#include "Entries.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "platform/gallery/TScrollBox.h"

// A shown, active main window with the folder of patterns loaded, its gallery focused.
inline void LoadFocused(TMainForm &form, const Sandbox &box, const QStringList &patterns)
{
    MakeEntries(box, patterns);
    SizeDisplayTo(form, 170);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    AnswerOk(form, box.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    QCoreApplication::processEvents();
    form.Display->setFocus(Qt::TabFocusReason);
}
