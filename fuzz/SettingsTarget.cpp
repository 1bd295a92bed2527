#include <algorithm>

#include <QList>

#include "fuzz/ScratchFile.h"
#include "fuzz/Targets.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Exception.h"

namespace {

// Whether after differs from before in one line of before at most: what lies between their
// common start and their common end is part of one line, or nothing (an insertion).
bool OnlyOneLineChanged(const QByteArray &before, const QByteArray &after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype start = 0;
    while (start < shorter && before[start] == after[start])
        ++start;
    qsizetype end = 0;
    while (end < shorter - start
           && before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    const QByteArray changed = before.mid(start, before.size() - start - end);
    return !changed.contains('\n') && !changed.contains('\r');
}

} // namespace

QString FuzzSettings(QByteArrayView bytes)
{
    const QList<QByteArray> fields = bytes.toByteArray().split('\0');
    const auto field = [&](int i, const char *def) {
        return i < fields.size() ? QString::fromUtf8(fields[i]) : QString::fromLatin1(def);
    };
    const QString section = field(1, "Editor"), key = field(2, "Name"), value = field(3, "gimp");
    const QByteArray before = fields[0];
    const ScratchFile file(QStringLiteral("Ini"), before);
    const IniFile ini(file.Path());
    // No value read from a line can hold a line break.
    const QString missing = QStringLiteral("\n");
    ini.ReadString(section, key, missing);

    try {
        ini.WriteString(section, key, value);
    } catch (const Exception &) {
        return file.Bytes() == before ? QString()
                                      : QStringLiteral("a failed write changed the file");
    }
    const QByteArray once = file.Bytes();
    if (!OnlyOneLineChanged(before, once))
        return QStringLiteral("the write changed more than one line");
    if (const QString read = ini.ReadString(section, key, missing); read != value)
        return QStringLiteral("the value written reads back as \"%1\"").arg(read);
    try {
        ini.WriteString(section, key, value);
    } catch (const Exception &) {
        return QStringLiteral("a second write failed");
    }
    if (file.Bytes() != once)
        return QStringLiteral("a second write changed the file");
    return {};
}
