#include "platform/forms/ErrorBox.h"

#include <QCoreApplication>
#include <QMessageBox>

void ShowErrorBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    message + QLatin1Char('.'), QMessageBox::Ok);
    // A message may hold what looks like a tag: a typed "<b>", a path.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ShowErrorDlg(const QString &message)
{
    QString shown = message;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), shown, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
