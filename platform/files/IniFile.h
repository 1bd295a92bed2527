#pragma once

#include <utility>

#include <QString>

// The settings file named after a program: its path up to the first "." of the file's own
// name (folders may hold dots of their own), then ".Ini".
QString IniFileNameFor(const QString &programPath);

// A profile file read and written the way the old profile calls did: section and key ignore
// case, blanks around key and value are dropped, and one pair of enclosing quotes is stripped.
// A write changes only the one line it concerns and keeps every other byte of the file.
// Nothing is kept open between calls.
class IniFile
{
public:
    explicit IniFile(QString fileName) : m_fileName(std::move(fileName)) {}

    const QString &FileName() const { return m_fileName; }

    // The value, or def when the file, the section or the key is missing. Only a regular file
    // is read, and only its first MaxBytes.
    QString ReadString(const QString &section, const QString &key, const QString &def) const;

    // Sets the key, adding it at the end of its section, or the section at the end of the
    // file, and creates the file when there is none; the file holds its old content or the
    // new one whole, whatever fails (WriteWhole). Raises "Unable to write to <file>" when the
    // write fails, or when the section, key or value would not read back as given.
    void WriteString(const QString &section, const QString &key, const QString &value) const;

    // Beyond this a file is no settings file; reading stops there and a write refuses it.
    static constexpr qint64 MaxBytes = 1 << 20;

private:
    QString m_fileName;
};
