/*
 * Copies the box's accessible name into a hidden buddy label, so that name must be set first.
 */
#include "platform/controls/SpokenName.h"

#include <QComboBox>
#include <QLabel>

void SpeakNameOf(QComboBox &box)
{
    auto *label = new QLabel(box.accessibleName(), box.parentWidget());
    label->setObjectName(box.objectName() + QStringLiteral("Name"));
    label->setBuddy(&box);
    label->hide();
}
