// The multipart/form-data decoder of uploads. The input's first line is the request's
// Content-Type value, the rest its body; each part's file name is then taken the way the upload
// handler takes it.
#include "server/http/vnFileUpload.h"
#include "server/http/vnMultipart.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray contentType = newline < 0 ? input : input.left(newline);
    const QByteArray body = newline < 0 ? QByteArray() : input.mid(newline + 1);

    QByteArray boundary = vnMultipartBoundary(contentType);
    if (boundary.isEmpty())
        boundary = "b";
    try {
        qsizetype total = 0;
        for (const TVNFormPart& part : vnDecodeMultipart(body, boundary)) {
            total += part.Data.size();
            const QString last = vnUploadLastComponent(part.FileName);
            if (last.contains(QLatin1Char('/')) || last.contains(QLatin1Char('\\')))
                std::abort();
            (void)vnUploadStoredName(QDateTime(), 7, part.FileName);
            (void)vnDecodeFormFileName(part.ContentType);
        }
        if (total > body.size())
            std::abort();
    } catch (const EVnFormDataError&) {
        // refused like a body that is not form data
    }
    (void)vnDecodeFormFileName(contentType);
    (void)vnUploadRequestFileName(QString::fromUtf8(contentType));
    return 0;
}
