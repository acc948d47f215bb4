#pragma once

#include <QIcon>

// The program's icon in the PNG sizes it comes in, so that no image plug-in
// is needed to show it.
QIcon programIcon();
