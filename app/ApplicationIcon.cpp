#include "ApplicationIcon.h"

#include <QDir>

QIcon ApplicationIcon() {
  // One PNG per size; QIcon reads each file's size from its header.
  QIcon icon;
  const QDir icons(QStringLiteral(":/icons"));
  for (const QString& name : icons.entryList({QStringLiteral("*.png")}, QDir::Files))
    icon.addFile(icons.filePath(name));
  return icon;
}
