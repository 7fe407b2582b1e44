#include "vnFileListBox.h"

#include <QDir>

QStringList vnListFiles(const QString& dir, const QString& mask)
{
    QDir folder(dir);
    folder.setNameFilters({ mask });
    // Without QDir::CaseSensitive the mask matches "X.DLL" as well; hidden files stay out.
    folder.setFilter(QDir::Files | QDir::Readable);
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    return folder.entryList();
}

TFileListBox::TFileListBox(const QString& name, QObject* parent)
    : QObject(parent)
{
    setObjectName(name);
}

void TFileListBox::Update()
{
    Items = Directory.isEmpty() ? QStringList() : vnListFiles(Directory, Mask);
}
