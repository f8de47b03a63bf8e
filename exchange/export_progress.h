#pragma once
// How an export tells its progress: done out of total (rows or pages); the
// answer false cancels it.
#include <functional>

using ExportProgress = std::function<bool(int done, int total)>;

// Asks every so many rows, so that a long export stays cheap to watch.
class ProgressTicker {
public:
    ProgressTicker(const ExportProgress& progress, int total)
        : progress_(progress), total_(total) {}
    // False once the progress says to stop.
    bool Tick(int done) {
        if (!progress_ || (done % kStride != 0 && done != total_)) return true;
        return progress_(done, total_);
    }

private:
    static constexpr int kStride = 1024;
    const ExportProgress& progress_;
    int total_;
};
