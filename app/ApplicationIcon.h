// The program's icon and the application id it is installed under.
#pragma once

#include <QIcon>

// The name of the desktop entry, the AppStream metainfo and the icon files.
inline constexpr char ApplicationId[] = "org.quadrelle.Quadrelle";

// The icon at every size of the hicolor theme it is drawn for, from the program's resources.
QIcon ApplicationIcon();
