#pragma once

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Runs action on the next modal window of type T once it shows, so that a test can look at
// a modal dialog and close it while the code under test waits in exec(). If none shows in
// time, the test fails and the modal window in the way is closed, so that a fault never
// leaves a test waiting for ever.
template <typename T = QWidget> void WhenModal(std::function<void(T *)> action)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    const QDeadlineTimer deadline(20'000);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action, deadline] {
        QWidget *top = QApplication::activeModalWidget();
        auto *modal = qobject_cast<T *>(top);
        if (modal && modal->isVisible()) {
            poll->stop();
            poll->deleteLater();
            action(modal);
        } else if (deadline.hasExpired()) {
            poll->stop();
            poll->deleteLater();
            QTest::qFail("the expected modal window never showed", __FILE__, __LINE__);
            if (auto *dialog = qobject_cast<QDialog *>(top))
                dialog->reject();
            else if (top)
                top->close();
        }
    });
    poll->start();
}

// Closes a dialog as a user would: "enter" and "escape" press those keys where the focus is,
// "close" closes the window, anything else clicks the button given.
inline void Dismiss(QDialog *dialog, const QString &how, QAbstractButton *button)
{
    QWidget *focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    if (how == QLatin1String("enter"))
        QTest::keyClick(focus, Qt::Key_Return);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(focus, Qt::Key_Escape);
    else if (how == QLatin1String("close"))
        dialog->close();
    else
        button->click();
}
