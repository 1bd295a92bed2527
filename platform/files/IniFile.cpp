#include "platform/files/IniFile.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include "platform/files/RegularFile.h"
#include "platform/files/WholeWrite.h"
#include "platform/forms/Exception.h"

QString IniFileNameFor(const QString &programPath)
{
    const qsizetype nameStart = programPath.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = programPath.indexOf(QLatin1Char('.'), nameStart);
    return (dot < 0 ? programPath : programPath.left(dot)) + QStringLiteral(".Ini");
}

namespace {

enum class FileState { Missing, Read, TooLarge, NotRegular, Unreadable };

// The file's first MaxBytes, if it is a regular file.
FileState ReadRegularFile(const QString &path, QByteArray &bytes)
{
    RegularFile file(QFile::encodeName(path));
    switch (file.Status()) {
    case RegularFile::State::Missing:
        return FileState::Missing;
    case RegularFile::State::NotRegular:
        return FileState::NotRegular;
    case RegularFile::State::Unreadable:
        return FileState::Unreadable;
    case RegularFile::State::Open:
        break;
    }
    if (!file.Read(bytes, IniFile::MaxBytes + 1))
        return FileState::Unreadable;
    if (bytes.size() <= IniFile::MaxBytes)
        return FileState::Read;
    bytes.truncate(IniFile::MaxBytes);
    return FileState::TooLarge;
}

// A line's text is [begin, end); its line ending, empty on a last line without one, is
// [end, next).
struct Line {
    qsizetype begin, end, next;
};

QList<Line> SplitLines(const QByteArray &bytes)
{
    QList<Line> lines;
    // A byte-order mark is no part of the first line's text.
    qsizetype begin = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (begin < bytes.size()) {
        qsizetype end = begin;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        qsizetype next = end;
        if (next < bytes.size())
            next += bytes.mid(next, 2) == "\r\n" ? 2 : 1;
        lines.append({begin, end, next});
        begin = next;
    }
    return lines;
}

enum class Kind { Blank, Comment, Section, Key, Other };

struct Parsed {
    Kind kind = Kind::Other;
    QString name;          // the section's or the key's
    QString value;         // a key's, as it reads
    qsizetype valueAt = 0; // where a key's value starts in the file
};

QString StripQuotes(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// A value as it reads. (Decoding drops a byte-order mark that starts the bytes.)
QString ValueOf(const QByteArray &bytes)
{
    return StripQuotes(QString::fromUtf8(bytes).trimmed());
}

Parsed Parse(const QByteArray &bytes, const Line &line)
{
    const QByteArray text = bytes.mid(line.begin, line.end - line.begin);
    const QByteArray trimmed = text.trimmed();
    Parsed p;
    if (trimmed.isEmpty()) {
        p.kind = Kind::Blank;
    } else if (trimmed.front() == ';' || trimmed.front() == '#') {
        p.kind = Kind::Comment;
    } else if (trimmed.front() == '[') {
        const qsizetype close = trimmed.indexOf(']');
        if (close > 0) {
            p.kind = Kind::Section;
            p.name = QString::fromUtf8(trimmed.mid(1, close - 1)).trimmed();
        }
    } else if (const qsizetype eq = text.indexOf('='); eq >= 0) {
        p.kind = Kind::Key;
        p.name = QString::fromUtf8(text.left(eq)).trimmed();
        p.value = ValueOf(text.mid(eq + 1));
        qsizetype at = eq + 1;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        p.valueAt = line.begin + at;
    }
    return p;
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key stands: as the old profile calls look, only the first section of the name counts,
// and in it the first line of the key.
struct Place {
    qsizetype sectionLine = -1;
    qsizetype keyLine = -1;
    qsizetype lastContentLine = -1; // the section's last line that is neither blank nor comment
    Parsed key;
};

Place Locate(const QByteArray &bytes, const QList<Line> &lines, const QString &section,
             const QString &key)
{
    Place place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Parsed p = Parse(bytes, lines[i]);
        if (p.kind == Kind::Section) {
            if (place.sectionLine >= 0)
                break;
            if (SameName(p.name, section))
                place.sectionLine = place.lastContentLine = i;
            continue;
        }
        if (place.sectionLine < 0 || p.kind == Kind::Blank || p.kind == Kind::Comment)
            continue;
        place.lastContentLine = i;
        if (p.kind == Kind::Key && SameName(p.name, key)) {
            place.keyLine = i;
            place.key = p;
            break;
        }
    }
    return place;
}

QByteArray LineEndingOf(const QByteArray &bytes, const QList<Line> &lines)
{
    for (const Line &line : lines)
        if (line.next > line.end)
            return bytes.mid(line.end, line.next - line.end);
    return QByteArrayLiteral("\n");
}

// A value that would not read back as it is, such as one with outer blanks or enclosing quotes
// of its own, goes inside one more pair of quotes.
QByteArray Encoded(const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    return ValueOf(bytes) == value ? bytes : '"' + bytes + '"';
}

// Whether the section's line and the key's entry read back as what they were made of. Names
// with outer blanks, a "]" in a section, a "=" in a key, a key that would read as a comment or a
// section, a leading byte-order mark (which decoding drops), or a line break anywhere do not.
bool ReadsBack(const QString &section, const QString &key, const QString &value,
               const QByteArray &entry)
{
    const QByteArray bytes = '[' + section.toUtf8() + "]\n" + entry;
    const QList<Line> lines = SplitLines(bytes);
    if (lines.size() != 2)
        return false;
    const Parsed head = Parse(bytes, lines[0]), pair = Parse(bytes, lines[1]);
    return head.kind == Kind::Section && head.name == section && pair.kind == Kind::Key
           && pair.name == key && pair.value == value;
}

} // namespace

QString IniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    QByteArray bytes;
    const FileState state = ReadRegularFile(m_fileName, bytes);
    if (state != FileState::Read && state != FileState::TooLarge)
        return def;
    const Place place = Locate(bytes, SplitLines(bytes), section, key);
    return place.keyLine >= 0 ? place.key.value : def;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value) const
{
    const Exception failed(QStringLiteral("Unable to write to ") + m_fileName);
    // What would not read back as given is not written.
    const QByteArray entry = key.toUtf8() + '=' + Encoded(value);
    if (key.isEmpty() || !ReadsBack(section, key, value, entry))
        throw failed;

    QByteArray bytes;
    const FileState state = ReadRegularFile(m_fileName, bytes);
    switch (state) {
    case FileState::Missing:
        bytes.clear();
        break;
    case FileState::Read:
        break;
    default:
        // What cannot be read whole cannot be kept whole.
        throw failed;
    }

    const QList<Line> lines = SplitLines(bytes);
    const QByteArray eol = LineEndingOf(bytes, lines);
    const Place place = Locate(bytes, lines, section, key);

    QByteArray out = bytes;
    if (place.keyLine >= 0) {
        const Line &line = lines[place.keyLine];
        out.replace(place.key.valueAt, line.end - place.key.valueAt, Encoded(value));
    } else if (place.sectionLine >= 0) {
        const Line &after = lines[place.lastContentLine];
        out.insert(after.next, (after.next == after.end ? eol : QByteArray()) + entry + eol);
    } else {
        if (!lines.isEmpty()) {
            if (lines.back().next == lines.back().end)
                out += eol;
            // One blank line between sections, unless the file ends with one already.
            if (Parse(bytes, lines.back()).kind != Kind::Blank)
                out += eol;
        }
        out += '[' + section.toUtf8() + ']' + eol + entry + eol;
    }

    if (!WriteWhole(m_fileName, state == FileState::Read ? &bytes : nullptr, out))
        throw failed;
}
