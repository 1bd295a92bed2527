#pragma once

#include <exception>
#include <new>
#include <utility>

#include <QObject>
#include <QString>

#include "platform/forms/Exception.h"

// The application's standard error box: the application's title, a stop icon, one OK button,
// and the message with a full stop added.
void ShowErrorBox(const QString &message);

// The error kind of message box: caption "Error", stop icon, one OK button. A carriage return
// in the message starts a new line.
void ShowErrorDlg(const QString &message);

// Runs a handler so that no error escapes it: what escapes is shown in the error box and the
// program goes on. Every handler is connected through this, so no handler writes its own try.
template <typename Handler> void Guarded(Handler &&handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (const Exception &e) {
        ShowErrorBox(e.Message());
    } catch (const std::bad_alloc &) {
        ShowErrorBox(QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown error"));
    }
}

// connect() whose handler runs through Guarded; the signal's arguments are not passed on.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection ConnectGuarded(const Sender *sender, Signal signal, const QObject *context,
                                       Handler handler)
{
    return QObject::connect(sender, signal, context, [handler] { Guarded(handler); });
}
