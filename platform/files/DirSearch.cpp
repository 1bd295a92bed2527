#include "platform/files/DirSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <numeric>

#include <QCollator>
#include <QFile>
#include <QLocale>

#include "platform/files/Paths.h"

namespace {

// Folders and links need a look at what they point to; the rest is known from the entry.
int KindAttr(DIR *dir, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_REG:
        return 0;
    case DT_DIR:
        return faDirectory;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return faSysFile;
    }
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0)
        return faSysFile; // a broken link
    if (S_ISDIR(st.st_mode))
        return faDirectory;
    return S_ISREG(st.st_mode) ? 0 : faSysFile;
}

void SortNaturally(std::vector<DirEntry> &entries)
{
    // The user's order, as file managers show it; the C locale has no natural order (it
    // compares code points), so it gives way to English.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries.size());
    for (const DirEntry &entry : entries)
        keys.push_back(collator.sortKey(entry.Name));

    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (const int c = keys[a].compare(keys[b]); c != 0)
            return c < 0;
        return entries[a].RawName < entries[b].RawName;
    });

    std::vector<DirEntry> sorted;
    sorted.reserve(entries.size());
    for (const size_t i : order)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

} // namespace

bool MatchesMask(const QString &name, const QString &mask)
{
    // Greedy match with one point of return: the last "*" seen.
    qsizetype n = 0, m = 0, starAt = -1, resumeAt = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starAt = m++;
            resumeAt = n;
        } else if (m < mask.size()
                   && (mask[m] == QLatin1Char('?')
                       || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (starAt >= 0) {
            m = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

std::vector<DirEntry> DirSearch(const QString &pattern, int attributes)
{
    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0    ? QStringLiteral(".")
                           : slash == 0 ? QStringLiteral("/")
                                        : pattern.left(slash);
    const QString mask = pattern.mid(slash + 1);

    std::vector<DirEntry> found;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return found;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        DirEntry e;
        e.Name = DecodedName(raw);
        if (!MatchesMask(e.Name, mask))
            continue;
        e.RawName = raw;
        e.ValidName = e.Name.toUtf8() == raw;
        e.Attr = KindAttr(dir, entry) | (raw.startsWith('.') ? faHidden : 0);
        if ((e.Attr & ~attributes & (faHidden | faSysFile | faDirectory)) != 0)
            continue;
        found.push_back(std::move(e));
    }
    ::closedir(dir);
    SortNaturally(found);
    return found;
}
