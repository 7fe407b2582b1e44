// Static file serving of the connection: files below the document root, the default document
// for folders, If-Modified-Since, one byte range; small files from memory, large ones by the
// kernel (sendfile); streams given by a handler.
#include "vnHttpConnection.h"

#include "vnHttpDate.h"
#include "vnHttpFileCache.h"
#include "vnHttpServer.h"
#include "vnUploadArea.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

// Files up to this size go out with their head in one write; larger ones are handed to the kernel
// (sendfile) behind their head.
constexpr qint64 kInlineLimit = TVNFileCache::kContentLimit;
// Streams (hgSendStream) are read in pieces of this size, one more whenever the socket has sent its queue.
constexpr qint64 kStreamChunk = 64 * 1024;

qint64 wallClockNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + qint64(now.tv_nsec);
}

// Reads a whole small file for the cache; false when it is not exactly the file that was looked
// at (changed, replaced or written to meanwhile).
bool readWhole(const QByteArray& nativeName, const TVNFileIdentity& identity, QByteArray& content)
{
    const int fd = ::open(nativeName.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat before;
    bool ok = ::fstat(fd, &before) == 0 && TVNFileIdentity::Of(before) == identity;
    if (ok) {
        content.resize(qsizetype(identity.Size));
        ok = ::pread(fd, content.data(), size_t(identity.Size), 0) == ssize_t(identity.Size);
        struct stat after;
        ok = ok && ::fstat(fd, &after) == 0 && TVNFileIdentity::Of(after) == identity;
    }
    ::close(fd);
    if (!ok)
        content.clear();
    return ok;
}

} // namespace

// Everything about a file that does not change while the file does not: the verdict of the
// server's filter on the file's own name, where its links lead, its type and header lines.
const TVNServedFile& TVNHttpConnection::DescribeFile(const QString& fileName, const QByteArray& nativeName,
                                                       const struct stat& st)
{
    TVNServedFile file;
    file.Identity = TVNFileIdentity::Of(st);
    // The file that would go out is judged by its own name, whatever the request looked like.
    bool servable = true;
    if (FServer->OnServeFile) {
        servable = false;
        try {
            servable = FServer->OnServeFile(fileName.mid(FServer->DocRoot().size()));
        } catch (...) {
        }
    }
    // The resolved file, links followed, must still lie below the root.
    const QByteArray root = FServer->CanonicalDocRootNative();
    char resolved[PATH_MAX];
    if (!servable) {
        file.Verdict = TVNServedFile::TVerdict::Hidden;
    } else if (root.isEmpty() || !::realpath(nativeName.constData(), resolved)
               || std::strncmp(resolved, root.constData(), size_t(root.size())) != 0) {
        file.Verdict = TVNServedFile::TVerdict::Outside;
    } else {
        file.Verdict = TVNServedFile::TVerdict::Serve;
        file.ModifiedSec = qint64(st.st_mtim.tv_sec);
        file.LastModified = vnHttpDate(file.ModifiedSec);
        file.ContentType = std::as_const(*FServer).MimeTypes().TypeOf(fileName);
        // Uploaded files never run in the site's origin (no sniffing, sandboxed, active types saved).
        file.UploadHeaders = vnUploadServedHeaders(QFile::decodeName(resolved), file.ContentType);
        file.ExtraHeaders = "Last-Modified: " + file.LastModified + file.UploadHeaders;
        if (file.Identity.Size <= kInlineLimit) {
            if (TVNFileCache::Settled(file.Identity, wallClockNs()))
                file.HasContent = readWhole(nativeName, file.Identity, file.Content);
            else
                file.ContentDue = true;
        }
    }
    return FServer->FileCache().Keep(fileName, std::move(file));
}

void TVNHttpConnection::SendDocument()
{
    if (!Answerable())
        return;
    const TDocPathKind kind = FDocKind;
    if (kind == TDocPathKind::Outside) {
        AnswerStatus(403);
        return;
    }
    if (kind == TDocPathKind::Invalid) {
        AnswerStatus(404);
        return;
    }

    // Plain stat: QFileInfo would convert the time to local time and query twice. This look at
    // the file is made for every request; what follows from it is kept until the file changes.
    QString fileName = FServer->DocRoot() + FDocRelative;
    QByteArray nativeName = QFile::encodeName(fileName);
    struct stat st;
    bool found = ::stat(nativeName.constData(), &st) == 0;
    if (found && S_ISDIR(st.st_mode)) {
        if (!fileName.endsWith(QLatin1Char('/')))
            fileName += QLatin1Char('/');
        fileName += FServer->DefaultDoc();
        nativeName = QFile::encodeName(fileName);
        found = ::stat(nativeName.constData(), &st) == 0;
    }
    if (!found || !S_ISREG(st.st_mode)) {
        AnswerStatus(404);
        return;
    }
    const TVNServedFile* known = FServer->FileCache().Find(fileName, st);
    // A file that was too fresh to keep in memory is looked at again once it has settled.
    if (known && known->ContentDue && TVNFileCache::Settled(known->Identity, wallClockNs()))
        known = nullptr;
    const TVNServedFile& file = known ? *known : DescribeFile(fileName, nativeName, st);
    if (file.Verdict != TVNServedFile::TVerdict::Serve) {
        AnswerStatus(file.Verdict == TVNServedFile::TVerdict::Hidden ? 404 : 403);
        return;
    }

    const qint64 size = qint64(st.st_size);
    const qint64 modified = file.ModifiedSec;

    if (const QByteArray ifModifiedSince = RequestHeaderBytes("If-Modified-Since"); !ifModifiedSince.isEmpty()) {
        qint64 since = 0;
        if (vnParseHttpDate(ifModifiedSince, since) && modified <= since) {
            QByteArray head;
            AppendHead(head, QByteArrayLiteral("304 Not Modified"), QByteArray(), -1, "Last-Modified: " + file.LastModified);
            Write(head);
            FAnswer = TAnswerState::Complete;
            Pump();
            return;
        }
    }

    qint64 first = 0;
    qint64 last = size - 1;
    TRangeKind range = TRangeKind::None;
    if (const QByteArray rangeHeader = RequestHeaderBytes("Range"); !rangeHeader.isEmpty()) {
        // An If-Range that names another version asks for the whole file.
        const QByteArray ifRange = RequestHeaderBytes("If-Range");
        if (ifRange.isEmpty() || ifRange == file.LastModified)
            range = vnParseRange(rangeHeader, size, first, last);
    }
    if (range == TRangeKind::Unsatisfiable) {
        QByteArray head;
        AppendHead(head, QByteArrayLiteral("416 Range Not Satisfiable"), QByteArray(), 0,
                   "Content-Range: bytes */" + QByteArray::number(size));
        Write(head);
        FAnswer = TAnswerState::Complete;
        Pump();
        return;
    }

    const qint64 length = range == TRangeKind::Single ? last - first + 1 : size;
    QByteArray status = QByteArrayLiteral("200 OK");
    QByteArray extra = file.ExtraHeaders;
    if (range == TRangeKind::Single) {
        status = QByteArrayLiteral("206 Partial Content");
        extra = "Last-Modified: " + file.LastModified + "\r\nContent-Range: bytes " + QByteArray::number(first) + '-'
            + QByteArray::number(last) + '/' + QByteArray::number(size) + file.UploadHeaders;
    }
    const bool inlineBody = !FIsHead && length > 0 && length <= kInlineLimit;
    QByteArray head;
    head.reserve(384 + int(inlineBody ? length : 0));
    AppendHead(head, status, file.ContentType, length, extra);
    if (FIsHead || length == 0) {
        Write(head);
        FAnswer = TAnswerState::Complete;
        Pump();
        return;
    }
    if (inlineBody && file.HasContent) {
        head.append(file.Content.constData() + first, qsizetype(length));
        Write(head);
        FAnswer = TAnswerState::Complete;
        Pump();
        return;
    }
    const int fd = ::open(nativeName.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        AnswerStatus(403);  // unreadable
        return;
    }
    if (inlineBody) {
        const int offset = head.size();
        head.resize(offset + int(length));
        const ssize_t got = ::pread(fd, head.data() + offset, size_t(length), off_t(first));
        ::close(fd);
        if (got != length) {
            AnswerStatus(got < 0 ? 403 : 404);  // unreadable, or changed under us: nothing was sent yet
            return;
        }
        Write(head);
        FAnswer = TAnswerState::Complete;
        Pump();
        return;
    }
    // The head leaves with the first bytes of the file; the kernel sends the file from the page
    // cache. The answer is whole once queued: a pipelined request behind it is read as usual, and
    // its answer queued after the file.
    const bool wasDrained = FSocket->BytesToWrite() == 0;
    FSocket->Write(head.constData(), head.size(), true);
    FSocket->WriteFile(fd, first, length);
    Touch();
    if (wasDrained)
        FLastDrainMs = FLastActivityMs;
    FAnswer = TAnswerState::Complete;
    Pump();
}

void TVNHttpConnection::SendStream(std::unique_ptr<QIODevice> stream, const QByteArray& head, qint64 length)
{
    Write(head);
    if (FIsHead || length <= 0) {
        FAnswer = TAnswerState::Complete;
        Pump();
        return;
    }
    FStream = std::move(stream);
    FStreamLeft = length;
    FAnswer = TAnswerState::Streaming;
    StreamMore();
}

void TVNHttpConnection::StreamMore()
{
    TBusy busy(this);
    if (!FStream)
        return;
    if (FChunk.size() != kStreamChunk)
        FChunk.resize(kStreamChunk);
    while (FStreamLeft > 0 && FSocket->BytesToWrite() < kStreamChunk) {
        const qint64 n = FStream->read(FChunk.data(), qMin(kStreamChunk, FStreamLeft));
        if (n <= 0) {
            Abort();  // the file shrank: the promised length cannot be kept
            return;
        }
        FSocket->Write(FChunk.constData(), n);
        FStreamLeft -= n;
    }
    Touch();
    if (FStreamLeft == 0) {
        FStream.reset();
        FChunk = QByteArray();
        FAnswer = TAnswerState::Complete;
        Pump();
    }
}
