#pragma once
// Reading the system's font configuration and loading the image decoders take
// tens of milliseconds once per process, and nothing needs them until the main
// window is built. Started before the connection's password checks, which
// leave the other cores idle, they are done by the time the window needs them.
#include <thread>

class ToolkitWarmup {
public:
    // Starts the work on a thread of its own; QApplication must exist.
    ToolkitWarmup();
    // Waits for the work to end.
    ~ToolkitWarmup();
    ToolkitWarmup(const ToolkitWarmup&) = delete;
    ToolkitWarmup& operator=(const ToolkitWarmup&) = delete;

    void Wait();

private:
    std::thread worker_;
};
