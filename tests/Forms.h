/*
 * Turns a class name into a new, separately owned window, so that a caller can loop over the name
 * list and treat each form alike as a QWidget.
 */
#pragma once

#include <memory>

#include <QStringList>
#include <QWidget>

#include "about/Contacts.h"
#include "about/WzAbout.h"
#include "app/Main.h"
#include "dialogs/Help.h"
#include "dialogs/Load.h"
#include "dialogs/Setup.h"
#include "dialogs/View.h"

// Every form of the program by its class name, and one of them made as its command makes it,
// without running it.
inline const QStringList FormClasses = {"TMainForm", "TLoadPathDlg", "TViewDlg",    "TSetupDlg",
                                        "THelpDlg",  "TAboutBox",    "TContactForm"};

// The name is compared exactly, case included, and the caller owns the result.
inline std::unique_ptr<QWidget> MakeForm(const QString &name, QWidget *owner = nullptr)
{
    // The main form takes no owner, so the argument has no effect here.
    if (name == QLatin1String("TMainForm"))
        return std::make_unique<TMainForm>();
    if (name == QLatin1String("TLoadPathDlg"))
        return std::make_unique<TLoadPathDlg>(owner);
    if (name == QLatin1String("TViewDlg"))
        return std::make_unique<TViewDlg>(owner);
    if (name == QLatin1String("TSetupDlg"))
        return std::make_unique<TSetupDlg>(owner);
    if (name == QLatin1String("THelpDlg"))
        return std::make_unique<THelpDlg>(owner);
    if (name == QLatin1String("TAboutBox"))
        return std::make_unique<TAboutBox>(owner);
    // Any name not matched above ends here, "TContactForm" and a misspelt one alike, so a name
    // added to the list needs its own branch.
    return std::make_unique<TContactForm>(owner);
}
