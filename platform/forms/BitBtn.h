#pragma once

class QPushButton;

// The kinds of the old bitmap buttons: each carries the style's standard picture for it.
enum class BitBtnKind { Ok, Cancel, Help };

void SetBitBtnKind(QPushButton *button, BitBtnKind kind);
