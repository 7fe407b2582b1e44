// A hidden folder scanner in the manner of a file list box: the ordinary files of one folder
// that match a mask (".dll" matched without regard to case), hidden files left out, sorted by name.
#pragma once

#include <QObject>
#include <QStringList>

// File names (without folder) of the ordinary files in `dir` matching `mask`, sorted by name.
QStringList vnListFiles(const QString& dir, const QString& mask = QStringLiteral("*.dll"));

class TFileListBox : public QObject
{
    Q_OBJECT
public:
    explicit TFileListBox(const QString& name, QObject* parent = nullptr);

    QString Directory;
    QString Mask = QStringLiteral("*.dll");
    QStringList Items;

    // Reads the folder again.
    void Update();
};
