// Static file serving of the connection: files below the document root, the default document
// for folders, If-Modified-Since, one byte range, and streaming of large files.
#include "vnHttpConnection.h"

#include "vnHttpDate.h"
#include "vnHttpServer.h"
#include "vnUploadArea.h"

#include <QFile>
#include <QTcpSocket>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Files up to this size go out with their head in one write; larger ones are streamed.
constexpr qint64 kInlineLimit = 64 * 1024;
// Streamed files are read in pieces of this size, one more whenever the socket has sent its queue.
constexpr qint64 kStreamChunk = 64 * 1024;

} // namespace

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

    // Plain stat and realpath: QFileInfo would convert the time to local time and query twice.
    QString fileName = FServer->DocRoot() + FDocRelative;
    QByteArray nativeName = QFile::encodeName(fileName);
    struct stat st;
    if (::stat(nativeName.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (!fileName.endsWith(QLatin1Char('/')))
            fileName += QLatin1Char('/');
        fileName += FServer->DefaultDoc();
        nativeName = QFile::encodeName(fileName);
    }
    if (::stat(nativeName.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        AnswerStatus(404);
        return;
    }
    // The file that would go out is judged by its own name, whatever the request looked like.
    if (FServer->OnServeFile) {
        bool servable = false;
        try {
            servable = FServer->OnServeFile(fileName.mid(FServer->DocRoot().size()));
        } catch (...) {
        }
        if (!servable) {
            AnswerStatus(404);
            return;
        }
    }
    // The resolved file, links followed, must still lie below the root.
    const QByteArray root = FServer->CanonicalDocRootNative();
    char resolved[PATH_MAX];
    if (root.isEmpty() || !::realpath(nativeName.constData(), resolved)
        || std::strncmp(resolved, root.constData(), size_t(root.size())) != 0) {
        AnswerStatus(403);
        return;
    }

    const qint64 size = qint64(st.st_size);
    const qint64 modified = qint64(st.st_mtim.tv_sec);
    const QByteArray lastModified = "Last-Modified: " + vnHttpDate(modified);

    qint64 since = 0;
    const QString ifModifiedSince = RequestHeader("If-Modified-Since");
    if (!ifModifiedSince.isEmpty() && vnParseHttpDate(ifModifiedSince.toLatin1(), since) && modified <= since) {
        QByteArray head;
        AppendHead(head, QByteArrayLiteral("304 Not Modified"), QByteArray(), -1, lastModified);
        Write(head);
        FAnswer = TAnswerState::Complete;
        Pump();
        return;
    }

    qint64 first = 0;
    qint64 last = size - 1;
    TRangeKind range = TRangeKind::None;
    const QString rangeHeader = RequestHeader("Range");
    if (!rangeHeader.isEmpty()) {
        // An If-Range that names another version asks for the whole file.
        const QString ifRange = RequestHeader("If-Range");
        if (ifRange.isEmpty() || ifRange.toLatin1() == vnHttpDate(modified))
            range = vnParseRange(rangeHeader.toLatin1(), size, first, last);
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
    QByteArray extra = lastModified;
    QByteArray status = QByteArrayLiteral("200 OK");
    if (range == TRangeKind::Single) {
        status = QByteArrayLiteral("206 Partial Content");
        extra += "\r\nContent-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
            + QByteArray::number(size);
    }

    // Uploaded files never run in the site's origin (no sniffing, sandboxed, active types saved).
    const QByteArray type = FServer->MimeTypes().TypeOf(fileName);
    extra += vnUploadServedHeaders(QFile::decodeName(resolved), type);
    QByteArray head;
    head.reserve(320 + int(length <= kInlineLimit && !FIsHead ? length : 0));
    AppendHead(head, status, type, length, extra);
    if (FIsHead || length == 0) {
        Write(head);
        FAnswer = TAnswerState::Complete;
        Pump();
        return;
    }
    if (length <= kInlineLimit) {
        const int offset = head.size();
        head.resize(offset + int(length));
        const int fd = ::open(nativeName.constData(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = fd < 0 ? -1 : ::pread(fd, head.data() + offset, size_t(length), off_t(first));
        if (fd >= 0)
            ::close(fd);
        if (got != length) {
            head.resize(offset);  // unreadable or changed under us: nothing was sent yet
            AnswerStatus(got < 0 ? 403 : 404);
            return;
        }
        Write(head);
        FAnswer = TAnswerState::Complete;
        Pump();
        return;
    }
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly) || (first > 0 && !file->seek(first))) {
        AnswerStatus(403);
        return;
    }
    SendStream(std::move(file), head, length);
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
    while (FStreamLeft > 0 && FSocket->bytesToWrite() < kStreamChunk) {
        const qint64 n = FStream->read(FChunk.data(), qMin(kStreamChunk, FStreamLeft));
        if (n <= 0) {
            Abort();  // the file shrank: the promised length cannot be kept
            return;
        }
        FSocket->write(FChunk.constData(), n);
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
