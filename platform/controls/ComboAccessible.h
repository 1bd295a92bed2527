#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// What a screen reader is told of the drive and file-type selectors: drop-down lists that
// cannot be typed into, named by their accessible names (what they choose), with the entry
// shown as their value and their text. On Linux Qt names a combo box by its entry instead,
// and Orca, which then hears the name as the value, finds the value nowhere else.
QAccessibleInterface *ComboAccessibleFactory(const QString &className, QObject *object);

// Installs the factory, once.
void UseComboAccessible();
