#pragma once

#include <QByteArray>
#include <QString>

// Gives the file at path new content, so that whatever fails (a full disk, a failed sync) and
// after a crash it holds either its old bytes or the new ones whole. old is what it holds now,
// or null when there is no file. A symbolic link is written through to its target.
//
// The new content goes into a file beside the old one, given the old one's owner, group and
// mode, written and synced, which then replaces it, and the folder is synced. A file that
// cannot be replaced so is written in place instead: over the old bytes, never truncated
// first, and put back when that fails. Such are a file with other names (hard links), one in
// a folder where no file can be made beside it, one whose owner or group the writer cannot
// give a new file (another user's, say), and one the folder does not let the writer replace
// (another user's, in a folder with the sticky bit, as /tmp). False when the new content is
// not in, or, once the folder failed to sync, might not last.
bool WriteWhole(const QString &path, const QByteArray *old, const QByteArray &content);
