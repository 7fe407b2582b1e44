// The gallery's direct-API endpoint, /galleryapi.dll: the caller sends a count ("count=N", a
// whole number from 0 to 999999, 0 when left out) and gets back the server's time and N + 1,
// with the address that asks for the next one. Every part of the request is checked: a refused
// request answers {"ok":false,"error":...} and changes nothing. Add "json=1" for the JSON
// content type.
#include "galleryApiRequest.h"

#include "vorna/vnApp.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

VORNA_EXPORT const char16_t* vnDirectInteraction(const char16_t* AIn)
{
    const TGalleryApiRequest request = vnParseGalleryApiRequest(vnDirectArgument(AIn));
    QJsonObject answer;
    if (!request.Error.isEmpty()) {
        answer.insert(QStringLiteral("ok"), false);
        answer.insert(QStringLiteral("error"), request.Error);
    } else {
        const int next = request.Count + 1;
        answer.insert(QStringLiteral("ok"), true);
        answer.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        answer.insert(QStringLiteral("count"), next);
        if (next <= kGalleryApiMaxCount)
            answer.insert(QStringLiteral("next"), QStringLiteral("/galleryapi.dll?json=1&count=%1").arg(next));
    }
    return vnKeepDirectResult(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
}
