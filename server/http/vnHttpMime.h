// The MIME table of static file serving: the system's MIME database, with the types the web
// front end depends on fixed (".js" is "text/javascript" whatever the database says).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class TVNMimeTypes
{
public:
    TVNMimeTypes();

    // Content type for a file name, from its extension (letter case ignored);
    // "application/octet-stream" when nothing is known. Sent exactly as given: no charset is added.
    QByteArray TypeOf(const QString& fileName) const;
    // Maps an extension ("js" or ".js") to a type, replacing any earlier mapping.
    void Add(const QString& extension, const QByteArray& type);

private:
    // Answers are cached by extension: the database lookup is far slower than one request.
    mutable QHash<QString, QByteArray> FByExtension;
};
