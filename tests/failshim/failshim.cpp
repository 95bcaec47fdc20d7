// Preloaded into a test process (LD_PRELOAD), this makes the system calls
// of a save fail on request, as a full disk, a quota or a failing disk
// makes them fail: write (after letting a given number of bytes through),
// fsync and fdatasync, and rename. Only files whose path contains a given
// text are touched; everything else passes straight to the C library.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/types.h>
#include <unistd.h>

namespace {

char Operation[16];
char Path_Part[4096];
int Error = 0;
long Pass_Bytes = 0;

bool Armed(const char *operation)
{
    return Error != 0 && std::strcmp(Operation, operation) == 0;
}

bool Path_Matches(const char *path)
{
    return path && std::strstr(path, Path_Part) != nullptr;
}

bool File_Matches(int fd)
{
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length < 0)
        return false;
    target[length] = '\0';
    return Path_Matches(target);
}

// Whether a call fails, with errno set when it does.
bool Fails(bool matches)
{
    if (matches)
        errno = Error;
    return matches;
}

template<typename Function>
Function Real(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

// Called by the test through dlsym. An error of 0 turns the failure off.
__attribute__((visibility("default"))) void norvale_fail(const char *operation, int error,
                                                         const char *path_part, long pass_bytes)
{
    std::snprintf(Operation, sizeof Operation, "%s", operation);
    std::snprintf(Path_Part, sizeof Path_Part, "%s", path_part);
    Pass_Bytes = pass_bytes;
    Error = error;
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void *data, size_t size)
{
    static const auto real = Real<ssize_t (*)(int, const void *, size_t)>("write");
    if (!Armed("write") || !File_Matches(fd))
        return real(fd, data, size);
    if (Pass_Bytes >= static_cast<long>(size)) {
        Pass_Bytes -= static_cast<long>(size);
        return real(fd, data, size);
    }
    if (Pass_Bytes > 0) {
        // A short write, as a disk filling up gives; the next one fails.
        const ssize_t written = real(fd, data, static_cast<size_t>(Pass_Bytes));
        Pass_Bytes = 0;
        return written;
    }
    errno = Error;
    return -1;
}

__attribute__((visibility("default"))) int fsync(int fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    if (Fails(Armed("fsync") && File_Matches(fd)))
        return -1;
    return real(fd);
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    static const auto real = Real<int (*)(int)>("fdatasync");
    if (Fails(Armed("fsync") && File_Matches(fd)))
        return -1;
    return real(fd);
}

__attribute__((visibility("default"))) int rename(const char *from, const char *to)
{
    static const auto real = Real<int (*)(const char *, const char *)>("rename");
    if (Fails(Armed("rename") && Path_Matches(to)))
        return -1;
    return real(from, to);
}

__attribute__((visibility("default"))) int renameat(int from_dir, const char *from, int to_dir,
                                                    const char *to)
{
    static const auto real = Real<int (*)(int, const char *, int, const char *)>("renameat");
    if (Fails(Armed("rename") && Path_Matches(to)))
        return -1;
    return real(from_dir, from, to_dir, to);
}

__attribute__((visibility("default"))) int renameat2(int from_dir, const char *from, int to_dir,
                                                     const char *to, unsigned int flags)
{
    static const auto real =
        Real<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    if (Fails(Armed("rename") && Path_Matches(to)))
        return -1;
    return real(from_dir, from, to_dir, to, flags);
}
}
