#include "platform/files/DirSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

#include <QFile>
#include <QLocale>

#include "platform/files/Paths.h"

namespace {

// The folder of a pattern, open for reading, and the mask of its names.
std::pair<DIR *, QString> OpenFolderOf(const QString &pattern)
{
    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0    ? QStringLiteral(".")
                           : slash == 0 ? QStringLiteral("/")
                                        : pattern.left(slash);
    return {::opendir(QFile::encodeName(folder).constData()), pattern.mid(slash + 1)};
}

// Most names are ASCII, whose folding needs no table.
QChar Folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x80)
        return c.toCaseFolded();
    return QChar(char16_t(u - u'A' < 26u ? u + 0x20 : u));
}

// Folders and links need a look at what they point to; the rest is known from the entry.
int KindAttr(int folder, const char *name, unsigned char type)
{
    switch (type) {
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
    if (::fstatat(folder, name, &st, 0) != 0)
        return faSysFile; // a broken link
    if (S_ISDIR(st.st_mode))
        return faDirectory;
    return S_ISREG(st.st_mode) ? 0 : faSysFile;
}

// The entry's attribute bits.
int AttrOf(int folder, const char *name, unsigned char type)
{
    return KindAttr(folder, name, type) | (name[0] == '.' ? faHidden : 0);
}

// Whether a search with the attribute mask attributes finds an entry with attr.
bool Admitted(int attr, int attributes)
{
    return (attr & ~attributes & (faHidden | faSysFile | faDirectory)) == 0;
}

// The folder's names as readdir gives them, one after the other with their ends, and their
// kinds: one allocation for all, where a string each would cost one apiece.
struct Names {
    std::vector<char> bytes;
    std::vector<size_t> starts;
    std::vector<unsigned char> types;

    size_t Count() const { return starts.size(); }
    const char *At(size_t i) const { return bytes.data() + starts[i]; }
};

// A name's natural sort key, the bytes of ICU's key for it: compared as strings of bytes, they
// give the collator's order. Qt's collator hands its keys out only as objects compared one call
// at a time, which takes longer for a large folder than reading it.
class NaturalKeys
{
public:
    // The user's order, as file managers show it; the C locale has no natural order (it
    // compares code points), so it gives way to English. Letter case is ignored, runs of
    // digits compare by value, as QCollator does in numeric mode without case.
    NaturalKeys()
    {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        UErrorCode status = U_ZERO_ERROR;
        m_collator =
            ucol_open(locale.bcp47Name().replace('-', '_').toLatin1().constData(), &status);
        ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    }
    ~NaturalKeys() { ucol_close(m_collator); }

    NaturalKeys(const NaturalKeys &) = delete;
    NaturalKeys &operator=(const NaturalKeys &) = delete;

    // Adds name's key, zero-terminated; returns where it starts.
    size_t Add(const QString &name)
    {
        const size_t at = m_bytes.size();
        for (int32_t room = 64;;) {
            m_bytes.resize(at + size_t(room));
            const int32_t length =
                ucol_getSortKey(m_collator, reinterpret_cast<const UChar *>(name.utf16()),
                                int32_t(name.size()), m_bytes.data() + at, room);
            if (length <= room) {
                m_bytes.resize(at + size_t(std::max(length, 1)));
                return at;
            }
            room = length;
        }
    }
    const uint8_t *At(size_t at) const { return m_bytes.data() + at; }

private:
    UCollator *m_collator = nullptr;
    std::vector<uint8_t> m_bytes; // every key, one after the other
};

// An entry found, as sorted: its key's first eight bytes as one number, which settles most
// comparisons at once, then the rest of the key.
struct Sorted {
    quint64 head;
    const uint8_t *key;
    DirEntry *entry;
};

bool Before(const Sorted &a, const Sorted &b)
{
    if (a.head != b.head)
        return a.head < b.head;
    // The same first eight bytes: a key that ends among them ends the other too.
    if (std::memchr(a.key, 0, 8) == nullptr) {
        if (const int c = std::strcmp(reinterpret_cast<const char *>(a.key + 8),
                                      reinterpret_cast<const char *>(b.key + 8));
            c != 0)
            return c < 0;
    }
    return a.entry->RawName < b.entry->RawName;
}

// One processor's share of a folder's names: those that match, with their keys, sorted.
struct Part {
    NaturalKeys keys;
    std::vector<DirEntry> entries;
    std::vector<Sorted> sorted;

    void Match(const Names &names, size_t begin, size_t end, const QString &mask, int attributes,
               int folder)
    {
        std::vector<size_t> keyAt;
        entries.reserve(end - begin);
        for (size_t i = begin; i < end; ++i) {
            DirEntry e;
            e.RawName = QByteArray(names.At(i));
            const QString name = e.Name();
            if (!MatchesMask(name, mask))
                continue;
            e.ValidName = name.toUtf8() == e.RawName;
            e.Attr = AttrOf(folder, names.At(i), names.types[i]);
            if (!Admitted(e.Attr, attributes))
                continue;
            keyAt.push_back(keys.Add(name));
            entries.push_back(std::move(e));
        }
        // The keys are all made, and will not move any more.
        sorted.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const uint8_t *key = keys.At(keyAt[i]);
            quint64 head = 0;
            for (int b = 0, ended = 0; b < 8; ++b) {
                ended = ended || key[b] == 0;
                head = head << 8 | (ended ? 0 : key[b]);
            }
            sorted.push_back({head, key, &entries[i]});
        }
        std::sort(sorted.begin(), sorted.end(), Before);
    }
};

// The processors this process may run on.
int Processors()
{
    cpu_set_t set;
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(1, CPU_COUNT(&set)) : 1;
}

// Decoding, matching and sorting a large folder's names take longer than its reading: they are
// shared among the processors, a part each, and the sorted parts merged.
std::vector<DirEntry> MatchInParts(const Names &names, const QString &mask, int attributes,
                                   int folder)
{
    // A thread costs more than this many names take.
    constexpr size_t PartNames = 4096;
    const size_t count = names.Count();
    const size_t parts = std::clamp<size_t>(count / PartNames, 1, size_t(Processors()));
    std::vector<Part> found(parts);
    std::vector<std::thread> threads;
    for (size_t part = 1; part < parts; ++part)
        threads.emplace_back([&, part] {
            found[part].Match(names, count * part / parts, count * (part + 1) / parts, mask,
                              attributes, folder);
        });
    found[0].Match(names, 0, count / parts, mask, attributes, folder);
    for (std::thread &thread : threads)
        thread.join();
    // Pairs of neighbouring parts merged, round after round.
    for (size_t step = 1; step < parts; step *= 2) {
        for (size_t part = 0; part + step < parts; part += 2 * step) {
            std::vector<Sorted> merged;
            merged.reserve(found[part].sorted.size() + found[part + step].sorted.size());
            std::merge(found[part].sorted.begin(), found[part].sorted.end(),
                       found[part + step].sorted.begin(), found[part + step].sorted.end(),
                       std::back_inserter(merged), Before);
            found[part].sorted = std::move(merged);
        }
    }
    std::vector<DirEntry> entries;
    entries.reserve(found[0].sorted.size());
    for (const Sorted &s : found[0].sorted)
        entries.push_back(std::move(*s.entry));
    return entries;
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
                   && (mask[m] == QLatin1Char('?') || Folded(mask[m]) == Folded(name[n]))) {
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
    const auto [dir, mask] = OpenFolderOf(pattern);
    if (!dir)
        return {};
    Names names;
    while (const dirent *entry = ::readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.starts.push_back(names.bytes.size());
        names.bytes.insert(names.bytes.end(), entry->d_name, entry->d_name + length + 1);
        names.types.push_back(entry->d_type);
    }
    std::vector<DirEntry> found = MatchInParts(names, mask, attributes, ::dirfd(dir));
    ::closedir(dir);
    return found;
}

bool DirHolds(const QString &pattern, int attributes)
{
    const auto [dir, mask] = OpenFolderOf(pattern);
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0
            || !MatchesMask(DecodedName(entry->d_name), mask))
            continue;
        if (Admitted(AttrOf(::dirfd(dir), entry->d_name, entry->d_type), attributes)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}
