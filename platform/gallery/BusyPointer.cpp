/*
 * Counts nested busy handlers and sets the override cursor at most once per outermost run, so that
 * one restore undoes it.
 */
#include "platform/gallery/BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
// Shorter, and the pointer would flicker at every brief pause.
constexpr qint64 DelayMs = 200;
} // namespace

BusyPointer::~BusyPointer()
{
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

void BusyPointer::Start()
{
    if (m_depth++ == 0)
        m_clock.start();
}

void BusyPointer::Check()
{
    if (m_depth == 0 || m_shown || m_clock.elapsed() < DelayMs)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_shown = true;
}

void BusyPointer::Stop()
{
    // A Stop at depth 0 is ignored, and an inner Stop only lowers the count.
    if (m_depth == 0 || --m_depth > 0 || !m_shown)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_shown = false;
}
