// What static file serving learns about a file once, kept until the file changes: its verdict
// (servable, hidden, outside the root), type, header lines and, for small files that have not
// changed for a while, the content itself. Every request still looks at the file (one stat by
// its name); an entry is used only while that stat shows the very same file unchanged (device,
// inode, size, modification and change times), so a file written, replaced, renamed over or
// removed is never served from memory.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <sys/stat.h>

struct TVNFileIdentity
{
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};

    static TVNFileIdentity Of(const struct stat& st);
    bool operator==(const TVNFileIdentity& other) const;
    bool operator!=(const TVNFileIdentity& other) const { return !(*this == other); }
};

struct TVNServedFile
{
    enum class TVerdict { Serve, Hidden, Outside };

    TVNFileIdentity Identity;
    TVerdict Verdict = TVerdict::Hidden;
    qint64 ModifiedSec = 0;        // Last-Modified, If-Modified-Since, If-Range
    QByteArray LastModified;       // the same as an HTTP date
    QByteArray ContentType;
    QByteArray UploadHeaders;      // the upload area's lines, each after "\r\n"
    QByteArray ExtraHeaders;       // "Last-Modified: ..." and the upload area's lines
    QByteArray Content;            // the whole file, when HasContent
    bool HasContent = false;
    bool ContentDue = false;       // small enough, but changed too recently to be kept yet
};

class TVNFileCache
{
public:
    // Files at most this large are kept in memory once they have settled.
    static constexpr qint64 kContentLimit = 64 * 1024;
    // A file whose modification or change time is this close to now may still be written within
    // the same timestamp tick without its times moving: its content is read from disk until then.
    static constexpr qint64 kSettleNs = 2000000000;

    // The entry of `fileName` when `st` (a fresh stat of that name) shows the same file; null otherwise.
    const TVNServedFile* Find(const QString& fileName, const struct stat& st) const;
    // Keeps an entry (replacing an older one of the name) and returns it.
    const TVNServedFile& Keep(const QString& fileName, TVNServedFile entry);
    void Clear();
    int Count() const { return int(FEntries.size()); }

    // Whether a file of this identity may be kept in memory at the given time (ns since the epoch).
    static bool Settled(const TVNFileIdentity& identity, qint64 nowNs);

private:
    // Bounds of the whole cache: past either one it starts over empty.
    static constexpr int kMaxEntries = 4096;
    static constexpr qint64 kMaxContentBytes = 32 * 1024 * 1024;

    QHash<QString, TVNServedFile> FEntries;
    qint64 FContentBytes = 0;
};
