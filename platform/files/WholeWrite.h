#pragma once

#include <QByteArray>
#include <QString>

// Gives the file at path new content, so that whatever fails (a full disk, a failed sync) and
// after a crash it holds either its old bytes or the new ones whole. old is what it holds now,
// or null when there is no file. A symbolic link is written through to its target.
//
// The new content goes into a file beside the old one, written and synced, which then replaces
// it, and the folder is synced. A file with other names (hard links), or in a folder where no
// file can be made beside it, is written in place instead: over the old bytes, never truncated
// first, and put back when that fails. False when the new content is not in, or, once the
// folder failed to sync, might not last.
bool WriteWhole(const QString &path, const QByteArray *old, const QByteArray &content);
