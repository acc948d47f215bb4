#pragma once

#include <QIcon>

namespace programicon {

// The program's icon in the PNG sizes it comes in, so that no image plug-in
// is needed to show it.
QIcon icon();

} // namespace programicon
