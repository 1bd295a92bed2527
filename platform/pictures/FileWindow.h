#pragma once

#include <atomic>

#include <QtGlobal>

class ReadMemory;
class RegularFile;

// A region of a file read in order, in pieces as large as a buffer allows: a call to the
// system per row would cost more than decoding it. The buffer may already hold some of the
// file's bytes, read with the header.
class FileWindow
{
public:
    // The region [begin, end) of file; buffer (of capacity bytes) holds the file's bytes from
    // held on, heldBytes of them. A piece larger than the buffer is read into memory's. Once
    // stop turns true, no more is read.
    FileWindow(const RegularFile &file, char *buffer, qint64 capacity, qint64 held,
               qint64 heldBytes, qint64 begin, qint64 end, ReadMemory &memory,
               const std::atomic<bool> *stop = nullptr);

    // A window on the same region through another buffer, holding nothing yet.
    FileWindow Alongside(char *buffer, qint64 capacity) const
    {
        return FileWindow(m_file, buffer, capacity, 0, 0, m_begin, m_end, m_memory, m_stop);
    }

    qint64 Begin() const { return m_begin; }
    qint64 End() const { return m_end; }
    // The bytes [at, at + count) of the region, or nullptr when the region ends before them,
    // reading fails or reading was stopped. Valid until the next call.
    const uchar *At(qint64 at, qint64 count);
    // The bytes from at on, at least one and as many as are at hand (available); nullptr as At.
    const uchar *From(qint64 at, qint64 &available);
    bool Stopped() const { return m_stopped; }
    bool Failed() const { return m_failed; } // a read error, not the region's end

private:
    bool Fill(qint64 at, qint64 count);

    const RegularFile &m_file;
    char *m_data;
    qint64 m_capacity;
    qint64 m_held, m_heldBytes;
    const qint64 m_begin, m_end;
    ReadMemory &m_memory;
    const std::atomic<bool> *m_stop;
    bool m_stopped = false, m_failed = false;
};
