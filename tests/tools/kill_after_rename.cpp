// Loaded with LD_PRELOAD into a program under test: the process kills itself
// right after its Nth successful rename (N in KILL_AFTER_RENAME, counted over
// rename, renameat and renameat2), as a power cut or a kill -9 at that moment
// would end it. For the tests of what a killed delivery leaves.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>

namespace {

int renames = 0;

void AfterRename(int result) {
    if (result != 0) return;
    const char* limit = std::getenv("KILL_AFTER_RENAME");
    if (limit != nullptr && ++renames == std::atoi(limit)) std::raise(SIGKILL);
}

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int rename(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    const int result = real(from, to);
    const int error = errno;
    AfterRename(result);
    errno = error;
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
    const int result = real(fromDir, from, toDir, to);
    const int error = errno;
    AfterRename(result);
    errno = error;
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    static const auto real =
        Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const int result = real(fromDir, from, toDir, to, flags);
    const int error = errno;
    AfterRename(result);
    errno = error;
    return result;
}
}
