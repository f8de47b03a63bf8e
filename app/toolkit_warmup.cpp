#include "app/toolkit_warmup.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImageReader>

namespace {

// The font database and the image-format plugins are process-wide and safe to
// fill from any thread; the main thread then finds them ready (or waits on
// their locks for the rest, never doing the work twice).
void PrepareToolkit() {
    (void)QFontDatabase::families();
    // Naming the format loads its decoder; the empty device reads nothing.
    QBuffer nothing;
    (void)QImageReader(&nothing, "jpeg").canRead();
}

} // namespace

ToolkitWarmup::ToolkitWarmup() : worker_(PrepareToolkit) {}

ToolkitWarmup::~ToolkitWarmup() {
    Wait();
}

void ToolkitWarmup::Wait() {
    if (worker_.joinable()) worker_.join();
}
