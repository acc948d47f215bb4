#pragma once

#include "recorddocument.h"

class QWidget;

namespace printcommand {

// "Печать…": the record in the print preview, from which the platform's
// print dialog prints it.
void run(QWidget *parent, const PrintedRecord &record);

} // namespace printcommand
