#pragma once

#include "journalexport.h"
#include "listing.h"

#include <QByteArrayView>

#include <functional>
#include <span>

// The records of an export read and converted on threads of their own, a few
// batches ahead, and handed on in the file's order.
namespace exportpipeline {

enum class Outcome { Done, Cancelled, NotWritten };

// The whole export, given to write piece by piece in the file's order, so
// that the file is written while the texts are read and never held whole.
// NotWritten as soon as write answers false.
Outcome produce(journalexport::Format format, std::span<const store::ListedRecord> records,
                const journalexport::Progress &progress, const std::function<bool(QByteArrayView)> &write);

} // namespace exportpipeline
