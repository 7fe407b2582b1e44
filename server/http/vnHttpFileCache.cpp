/*
 * Holds served-file entries by name and hands one out only while its stored identity equals that
 * of the caller's fresh stat. A stale entry is not removed by the lookup; it stays until Keep
 * replaces it or the cache is cleared. Pointers and references given out may dangle after the next
 * Keep or Clear.
 */
#include "vnHttpFileCache.h"

namespace {

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + qint64(t.tv_nsec);
}

} // namespace

TVNFileIdentity TVNFileIdentity::Of(const struct stat& st)
{
    TVNFileIdentity identity;
    identity.Device = st.st_dev;
    identity.Inode = st.st_ino;
    identity.Size = st.st_size;
    identity.Modified = st.st_mtim;
    identity.Changed = st.st_ctim;
    return identity;
}

bool TVNFileIdentity::operator==(const TVNFileIdentity& other) const
{
    return Device == other.Device && Inode == other.Inode && Size == other.Size
        && Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec
        && Changed.tv_sec == other.Changed.tv_sec && Changed.tv_nsec == other.Changed.tv_nsec;
}

bool TVNFileCache::Settled(const TVNFileIdentity& identity, qint64 nowNs)
{
    // The later of both times counts, because a modification time can be set back while the change
    // time still moves.
    const qint64 latest = qMax(nanoseconds(identity.Modified), nanoseconds(identity.Changed));
    return nowNs - latest >= kSettleNs;
}

const TVNServedFile* TVNFileCache::Find(const QString& fileName, const struct stat& st) const
{
    const auto it = FEntries.constFind(fileName);
    if (it == FEntries.constEnd() || it->Identity != TVNFileIdentity::Of(st))
        return nullptr;
    return &*it;
}

const TVNServedFile& TVNFileCache::Keep(const QString& fileName, TVNServedFile entry)
{
    const auto old = FEntries.constFind(fileName);
    // The replaced content is subtracted first, or it would count twice against the byte bound.
    // Replacing adds no entry, so the count bound applies to new names only.
    if (old != FEntries.constEnd())
        FContentBytes -= old->Content.size();
    if ((old == FEntries.constEnd() && FEntries.size() >= kMaxEntries)
        || FContentBytes + entry.Content.size() > kMaxContentBytes)
        Clear();
    FContentBytes += entry.Content.size();
    return *FEntries.insert(fileName, std::move(entry));
}

void TVNFileCache::Clear()
{
    FEntries.clear();
    FContentBytes = 0;
}
