#include "programicon.h"

#include <QDir>

QIcon programicon::icon()
{
    QIcon icon;
    // Every size the resources hold; each file tells its own size.
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString &name : sizes.entryList(QDir::Files))
        icon.addFile(sizes.filePath(name));
    return icon;
}
