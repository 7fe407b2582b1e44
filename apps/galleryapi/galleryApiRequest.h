// What a caller of the gallery's direct-API endpoint asks for, read from the query text (GET) or
// the body (POST) the host hands over.
#pragma once

#include <QString>

inline constexpr int kGalleryApiMaxCount = 999999;
inline constexpr int kGalleryApiMaxText = 256;  // longer requests are refused unread

struct TGalleryApiRequest
{
    int Count = 0;
    QString Error;  // empty when the request is good
};

// Reads "count=N" and "json=1" separated by "&"; any other key, a repeated key, a count that is
// not 1 to 6 plain digits, or a text past kGalleryApiMaxText is refused with a reason.
TGalleryApiRequest vnParseGalleryApiRequest(const QString& AText);
