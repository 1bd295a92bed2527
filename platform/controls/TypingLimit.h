#pragma once

#include <QtGlobal>

class QLineEdit;

// Stops typing at limit characters. Unlike setMaxLength it leaves alone what the program puts
// in: a longer text shows whole and can be shortened, but typing cannot make it longer.
void LimitTyping(QLineEdit *edit, qsizetype limit);
