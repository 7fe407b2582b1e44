/*
 * Turns the text of a request into a count or a reason for refusal. The text is split at "&" and
 * each part at its first "=", and the first bad part ends the reading through refused(), whose
 * result keeps the default count. Empty parts are skipped, so an empty text is a good request for
 * count 0.
 */
#include "galleryApiRequest.h"

#include <QStringList>

namespace {

TGalleryApiRequest refused(const QString& AReason)
{
    TGalleryApiRequest request;
    request.Error = AReason;
    return request;
}

// True for an empty text as well, so the caller tests for that itself.
bool plainDigits(const QString& AText)
{
    for (const QChar c : AText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

TGalleryApiRequest vnParseGalleryApiRequest(const QString& AText)
{
    if (AText.size() > kGalleryApiMaxText)
        return refused(QStringLiteral("the request is longer than %1 characters").arg(kGalleryApiMaxText));
    TGalleryApiRequest request;
    bool seenCount = false;
    bool seenJson = false;
    const QStringList parts = AText.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? part : part.left(equals);
        const QString value = equals < 0 ? QString() : part.mid(equals + 1);
        if (key == QLatin1String("json")) {
            if (seenJson || value != QLatin1String("1"))
                return refused(QStringLiteral("json may be given once, as json=1"));
            seenJson = true;
        } else if (key == QLatin1String("count")) {
            const QString digits = QString::number(kGalleryApiMaxCount);
            // The length is checked before the conversion: six digits reach at most 999999, so
            // toInt() below can neither overflow nor pass the maximum. Leading zeros count towards
            // the six.
            if (seenCount || value.isEmpty() || value.size() > digits.size() || !plainDigits(value))
                return refused(QStringLiteral("count must be given once, as a whole number from 0 to %1").arg(digits));
            seenCount = true;
            request.Count = value.toInt();
        } else {
            return refused(QStringLiteral("only count and json are understood"));
        }
    }
    return request;
}
