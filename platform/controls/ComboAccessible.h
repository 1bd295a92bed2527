#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// What a screen reader is told of a combo box (the drive and file-type selectors, the viewing
// parameters' boxes): named by its accessible name or its label (what it chooses), with the
// entry shown as its value and its text. On Linux Qt names a combo box by its entry instead,
// and Orca, which then hears the name as the value, finds the value nowhere else.
QAccessibleInterface *ComboAccessibleFactory(const QString &className, QObject *object);

// Installs the factory, once.
void UseComboAccessible();
