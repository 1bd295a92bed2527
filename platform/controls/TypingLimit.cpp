#include "platform/controls/TypingLimit.h"

#include <algorithm>
#include <memory>

#include <QLineEdit>

void LimitTyping(QLineEdit *edit, qsizetype limit)
{
    auto before = std::make_shared<QString>(edit->text());
    // Read from the edit, not from the signal: after a cut made below, the signal of the edit
    // that caused it still carries the uncut text.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit, before] { *before = edit->text(); });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, before, limit](const QString &now) {
        const QString &was = *before;
        const qsizetype allowed = std::max(limit, was.size());
        if (now.size() <= allowed)
            return;
        // What the edit replaced: the text between the common start and the common end.
        const qsizetype shorter = std::min(was.size(), now.size());
        qsizetype head = 0;
        while (head < shorter && was[head] == now[head])
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head && was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
            ++tail;
        const qsizetype kept = head + tail;
        const qsizetype room = std::max<qsizetype>(0, allowed - kept);
        edit->setText(now.left(head) + now.mid(head, room) + now.right(tail));
        edit->setCursorPosition(int(head + room));
    });
}
