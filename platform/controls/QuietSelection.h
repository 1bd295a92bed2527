#pragma once

class QComboBox;

// An editable combo box whose text, selected as the focus comes in by the keyboard, stays
// selected while the focus leaves and is let go once the focus is elsewhere: a screen reader,
// still on the box when the selection went, said "Text unselected" at every move.
void QuietSelection(QComboBox *box);
