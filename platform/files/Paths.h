#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

// A folder and a name joined with exactly one "/", also at the root; as text, or as the bytes
// that the system names a file by.
QString JoinPath(const QString &folder, const QString &name);
QByteArray JoinPath(const QByteArray &folder, const QByteArray &name);

// A name or path as the system stores it, shown as text: UTF-8, with U+FFFD in place of each
// byte that is not, and a byte-order mark at the start kept as a character of the name. A
// name that is not UTF-8 does not encode back to its bytes, so it opens with those bytes.
QString DecodedName(QByteArrayView bytes);

// The file URL of an absolute path, every byte of it: the bytes that are not UTF-8 percent-
// encoded as they are, where QUrl::fromLocalFile would take the path's text.
QUrl FileUrl(const QByteArray &path);

// The path a file URL names, as bytes; QUrl::toLocalFile decodes the path to text, which
// drops the bytes that are not UTF-8. Empty for any other URL.
QByteArray LocalPath(const QUrl &url);
