// Mapping request paths onto the document root, and the Range header of static files.
#pragma once

#include <QByteArray>
#include <QString>

enum class TDocPathKind {
    Inside,  // a path below the document root
    Outside, // the path climbs out of the root ("/../x", "/%2e%2e/x", "/dist/..%2f..%2fx")
    Invalid  // bytes no file name can hold (a NUL)
};

// Decodes a raw request path (percent sequences; a back slash counts as "/"), resolves "." and
// ".." and gives the path relative to the root, without a leading "/". A trailing "/" is kept so
// that a folder request stays one. Decoded slashes separate segments like literal ones.
TDocPathKind vnResolveDocPath(const QByteArray& rawPath, QString& relative);

// The extension of a path, from its last dot, unless a "/", "\" or ":" follows that dot;
// empty when there is none. "app/api.DLL" gives ".DLL".
QString vnPathExtension(const QString& path);

enum class TRangeKind {
    None,         // no usable single range: send the whole file
    Single,       // bytes first..last (inclusive)
    Unsatisfiable // a valid range that lies outside the file: 416
};

// Reads a Range header ("bytes=a-b", "bytes=a-", "bytes=-n") against a file of `size` bytes.
// Several ranges, other units and malformed text are None.
TRangeKind vnParseRange(const QByteArray& header, qint64 size, qint64& first, qint64& last);
