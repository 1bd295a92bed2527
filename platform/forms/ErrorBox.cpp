#include "platform/forms/ErrorBox.h"

#include <QCoreApplication>
#include <QMessageBox>

void ShowErrorBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    message + QLatin1Char('.'), QMessageBox::Ok);
    box.exec();
}
