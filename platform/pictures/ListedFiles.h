#pragma once

#include <vector>

#include <QByteArray>
#include <QByteArrayView>

struct DirEntry;

// Names kept end to end in one array: an array each would cost more than most names are long,
// in a list of hundreds of thousands.
class PackedNames
{
public:
    void Reserve(size_t count, qsizetype bytes)
    {
        m_ends.reserve(count);
        m_bytes.reserve(bytes);
    }
    void Append(QByteArrayView name)
    {
        m_bytes.append(name);
        m_ends.push_back(m_bytes.size());
    }
    size_t Size() const { return m_ends.size(); }
    QByteArray At(size_t i) const
    {
        const qsizetype begin = i ? m_ends[i - 1] : 0;
        return m_bytes.sliced(begin, m_ends[i] - begin);
    }

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_ends;
};

// A folder's entries as a load keeps them: the names as the folder gave them, end to end, and
// which are regular files (DirEntry::Openable), the only entries ever opened.
struct ListedFiles {
    PackedNames names;
    std::vector<bool> openable;
};
// Packs entries, freeing them; on any thread, so that a large folder's are packed as it is
// listed, not when its load begins.
ListedFiles PackListing(std::vector<DirEntry> entries);
