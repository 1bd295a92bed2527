#pragma once

class QComboBox;

// Gives a combo box its accessible name where screen readers on Linux look for it. There Qt
// names a combo box by the text it shows, and a box is named only by a label whose buddy it is:
// this puts such a label, never shown, beside it.
void SpeakNameOf(QComboBox &box);
