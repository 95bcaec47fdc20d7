// Preloaded into a test process (LD_PRELOAD), this makes the system calls
// of a save fail on request, as a full disk, a quota or a failing disk
// makes them fail: write (after letting a given number of bytes through),
// fsync and fdatasync (of files, or of folders alone: "fsync_folder"),
// rename (and the link that names a file made without a name), fchown (of
// the owner; the group alone passes), fchmod, read, pread, close, the
// making of a new file ("create", an open with O_EXCL: always, or as many
// times as the count given for the bytes to let through, as leftovers
// under the names tried would) and flock ("flock_replace" removes
// the file before its lock instead, a given number of times).
// "interrupt" makes the next read of such a file fail with EINTR, once.
// "write_short" and "read_short" fail nothing: each write or read takes at
// most the given number of bytes, as a network file system's may. Only
// files whose path contains a given text are touched; everything else
// passes straight to the C library. It also records, on request, the
// writes, syncs and renames of such files in their order, counts the
// attempts at a lock and the reads of a file, and slows every file-system
// call on such files (and their folder) by a given time, as a network share
// does (a slowed sync takes that time instead of the disk's own).
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

char Operation[16];
char Path_Part[4096];
int Error = 0;
long Pass_Bytes = 0;

char Record_Part[4096];

// Set once by the test before the calls it slows, read by every thread.
char Slow_Part[4096];
std::atomic<long> Slow_Microseconds{0};
std::atomic<long> Slowed_Calls{0};
// The thread that set the slowing (the test's, the window's), and how many
// of the slowed calls it made itself.
pthread_t Slowing_Thread;
std::atomic<long> Slowed_On_Slowing_Thread{0};
std::atomic<long> Flock_Calls{0};
char Count_Part[4096];
std::atomic<long> Read_Calls{0};
char Events[1 << 16];
size_t Events_Size = 0;

bool Armed(const char *operation)
{
    return Error != 0 && std::strcmp(Operation, operation) == 0;
}

bool Path_Matches(const char *path)
{
    return path && std::strstr(path, Path_Part) != nullptr;
}

// The path an open file was opened under, empty when unknown.
void File_Path(int fd, char (&target)[4096])
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    target[length < 0 ? 0 : length] = '\0';
}

bool File_Matches(int fd)
{
    char target[4096];
    File_Path(fd, target);
    return target[0] != '\0' && Path_Matches(target);
}

bool Is_Folder(int fd)
{
    struct stat status = {};
    return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

// One line of the record: what was done, and to which path(s).
void Record(const char *what, const char *path, const char *to = nullptr)
{
    if (Record_Part[0] == '\0' || !path || !std::strstr(path, Record_Part))
        return;
    const int length = std::snprintf(Events + Events_Size, sizeof Events - Events_Size,
                                     to ? "%s %s %s\n" : "%s %s\n", what, path, to);
    if (length > 0 && Events_Size + static_cast<size_t>(length) < sizeof Events)
        Events_Size += static_cast<size_t>(length);
}

void Record_File(const char *what, int fd)
{
    if (Record_Part[0] == '\0')
        return;
    char target[4096];
    File_Path(fd, target);
    Record(what, target);
}

bool Slow_Path(const char *path)
{
    return Slow_Microseconds.load() > 0 && path && std::strstr(path, Slow_Part) != nullptr;
}

bool Slow_File(int fd)
{
    if (Slow_Microseconds.load() <= 0)
        return false;
    char target[4096];
    File_Path(fd, target);
    return target[0] != '\0' && std::strstr(target, Slow_Part) != nullptr;
}

// The wait itself, through the system call, so that nothing here is
// slowed or recorded again.
void Slow_Down(bool slowed)
{
    if (!slowed)
        return;
    ++Slowed_Calls;
    if (pthread_equal(pthread_self(), Slowing_Thread))
        ++Slowed_On_Slowing_Thread;
    const long microseconds = Slow_Microseconds.load();
    struct timespec pause = {microseconds / 1000000, (microseconds % 1000000) * 1000};
    while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, &pause) == EINTR) {
    }
}

bool Sync_Fails(int fd)
{
    return (Armed("fsync") && File_Matches(fd)) ||
           (Armed("fsync_folder") && Is_Folder(fd) && File_Matches(fd));
}

// Whether a call fails, with errno set when it does.
bool Fails(bool matches)
{
    if (matches)
        errno = Error;
    return matches;
}

// "interrupt": the next read of such a file is interrupted by a signal
// (EINTR), once, as a read may be; the ones after it pass.
bool Interrupted(int fd)
{
    if (!Armed("interrupt") || !File_Matches(fd))
        return false;
    Error = 0;
    errno = EINTR;
    return true;
}

template<typename Function>
Function Real(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using Open_Function = int (*)(const char *, int, ...);

// open and open64 alike, `real` being the C library's own, `arguments` what
// follows the flags (the mode, read whether or not a file is made).
int Shimmed_Open(Open_Function real, const char *path, int flags, va_list arguments)
{
    const auto mode = static_cast<mode_t>(va_arg(arguments, int));
    Slow_Down(Slow_Path(path));
    if ((flags & O_EXCL) != 0 && Armed("create") && Path_Matches(path)) {
        errno = Error;
        if (Pass_Bytes > 0) {
            --Pass_Bytes;
            if (Pass_Bytes == 0)
                Error = 0;
        }
        return -1;
    }
    return real(path, flags, mode);
}

// fsync and fdatasync alike, `real` being the C library's own. Slowed, a
// sync takes that time and no more: how long the machine's own disk takes
// would make the slowed time unknown.
int Shimmed_Sync(int (*real)(int), int fd)
{
    const bool slowed = Slow_File(fd);
    Slow_Down(slowed);
    Record_File("sync", fd);
    if (Fails(Sync_Fails(fd)))
        return -1;
    return slowed ? 0 : real(fd);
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

// Starts a record of what is done to files whose path contains the text
// (an empty text stops it), and gives what was recorded so far.
__attribute__((visibility("default"))) void norvale_record(const char *path_part)
{
    std::snprintf(Record_Part, sizeof Record_Part, "%s", path_part);
    Events_Size = 0;
    Events[0] = '\0';
}

__attribute__((visibility("default"))) const char *norvale_events()
{
    return Events;
}

// Slows every call on files whose path contains the text by that many
// microseconds; 0 stops it and leaves the text, which calls going on may be
// reading. Set it while no save goes on.
__attribute__((visibility("default"))) void norvale_slow(const char *path_part, long microseconds)
{
    Slow_Microseconds = 0;
    if (microseconds <= 0)
        return;
    std::snprintf(Slow_Part, sizeof Slow_Part, "%s", path_part);
    Slowing_Thread = pthread_self();
    Slow_Microseconds = microseconds;
}

// How many times a lock was asked for with flock so far.
__attribute__((visibility("default"))) long norvale_flocks()
{
    return Flock_Calls.load();
}

// Starts counting the reads of files whose path contains the text (an
// empty text stops it), from 0.
__attribute__((visibility("default"))) void norvale_count_reads(const char *path_part)
{
    std::snprintf(Count_Part, sizeof Count_Part, "%s", path_part);
    Read_Calls = 0;
}

// How many reads were counted so far.
__attribute__((visibility("default"))) long norvale_reads()
{
    return Read_Calls.load();
}

// How many calls were slowed so far.
__attribute__((visibility("default"))) long norvale_slowed()
{
    return Slowed_Calls.load();
}

// How many of them the thread that set the slowing made itself.
__attribute__((visibility("default"))) long norvale_slowed_on_slowing_thread()
{
    return Slowed_On_Slowing_Thread.load();
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void *data, size_t size)
{
    static const auto real = Real<ssize_t (*)(int, const void *, size_t)>("write");
    Slow_Down(Slow_File(fd));
    if (size > 0)
        Record_File("write", fd);
    if (Armed("write_short") && File_Matches(fd))
        return real(fd, data, std::min(size, static_cast<size_t>(Pass_Bytes)));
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
    return Shimmed_Sync(real, fd);
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    static const auto real = Real<int (*)(int)>("fdatasync");
    return Shimmed_Sync(real, fd);
}

__attribute__((visibility("default"))) int rename(const char *from, const char *to)
{
    static const auto real = Real<int (*)(const char *, const char *)>("rename");
    Slow_Down(Slow_Path(to));
    Record("rename", from, to);
    if (Fails(Armed("rename") && Path_Matches(to)))
        return -1;
    return real(from, to);
}

__attribute__((visibility("default"))) int renameat(int from_dir, const char *from, int to_dir,
                                                    const char *to)
{
    static const auto real = Real<int (*)(int, const char *, int, const char *)>("renameat");
    Slow_Down(Slow_Path(to));
    Record("rename", from, to);
    if (Fails(Armed("rename") && Path_Matches(to)))
        return -1;
    return real(from_dir, from, to_dir, to);
}

__attribute__((visibility("default"))) int renameat2(int from_dir, const char *from, int to_dir,
                                                     const char *to, unsigned int flags)
{
    static const auto real =
        Real<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    Slow_Down(Slow_Path(to));
    Record("rename", from, to);
    if (Fails(Armed("rename") && Path_Matches(to)))
        return -1;
    return real(from_dir, from, to_dir, to, flags);
}

// A file made without a name (O_TMPFILE) takes its name by a link, as
// QSaveFile puts a file in place: it fails as a rename would.
__attribute__((visibility("default"))) int linkat(int from_dir, const char *from, int to_dir,
                                                  const char *to, int flags)
{
    static const auto real = Real<int (*)(int, const char *, int, const char *, int)>("linkat");
    Slow_Down(Slow_Path(to));
    Record("rename", from, to);
    if (Fails(Armed("rename") && Path_Matches(to)))
        return -1;
    return real(from_dir, from, to_dir, to, flags);
}

// The other calls a save makes on its files and folder, only slowed.
__attribute__((visibility("default"))) int open(const char *path, int flags, ...)
{
    static const auto real = Real<Open_Function>("open");
    va_list arguments;
    va_start(arguments, flags);
    const int handle = Shimmed_Open(real, path, flags, arguments);
    va_end(arguments);
    return handle;
}

__attribute__((visibility("default"))) int open64(const char *path, int flags, ...)
{
    static const auto real = Real<Open_Function>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const int handle = Shimmed_Open(real, path, flags, arguments);
    va_end(arguments);
    return handle;
}

// A close that fails as a network file system's does, where a write that
// did not reach the server shows: the descriptor is gone all the same.
__attribute__((visibility("default"))) int close(int fd)
{
    static const auto real = Real<int (*)(int)>("close");
    Slow_Down(Slow_File(fd));
    const bool fails = Armed("close") && File_Matches(fd);
    const int closed = real(fd);
    if (Fails(fails))
        return -1;
    return closed;
}

__attribute__((visibility("default"))) ssize_t read(int fd, void *data, size_t size)
{
    static const auto real = Real<ssize_t (*)(int, void *, size_t)>("read");
    Slow_Down(Slow_File(fd));
    if (Count_Part[0] != '\0') {
        char target[4096];
        File_Path(fd, target);
        if (std::strstr(target, Count_Part))
            ++Read_Calls;
    }
    if (Fails(Armed("read") && File_Matches(fd)) || Interrupted(fd))
        return -1;
    if (Armed("read_short") && File_Matches(fd))
        return real(fd, data, std::min(size, static_cast<size_t>(Pass_Bytes)));
    return real(fd, data, size);
}

__attribute__((visibility("default"))) ssize_t pread(int fd, void *data, size_t size, off_t at)
{
    static const auto real = Real<ssize_t (*)(int, void *, size_t, off_t)>("pread");
    Slow_Down(Slow_File(fd));
    if (Fails(Armed("pread") && File_Matches(fd)) || Interrupted(fd))
        return -1;
    if (Armed("read_short") && File_Matches(fd))
        return real(fd, data, std::min(size, static_cast<size_t>(Pass_Bytes)), at);
    return real(fd, data, size, at);
}

__attribute__((visibility("default"))) ssize_t pread64(int fd, void *data, size_t size, off_t at)
{
    static const auto real = Real<ssize_t (*)(int, void *, size_t, off_t)>("pread64");
    Slow_Down(Slow_File(fd));
    if (Fails(Armed("pread") && File_Matches(fd)) || Interrupted(fd))
        return -1;
    if (Armed("read_short") && File_Matches(fd))
        return real(fd, data, std::min(size, static_cast<size_t>(Pass_Bytes)), at);
    return real(fd, data, size, at);
}

__attribute__((visibility("default"))) int flock(int fd, int operation)
{
    static const auto real = Real<int (*)(int, int)>("flock");
    if ((operation & LOCK_EX) != 0)
        ++Flock_Calls;
    if (Fails(Armed("flock") && File_Matches(fd)))
        return -1;
    // The file removed between its open and its lock, as the holder before
    // removes it as it lets go; once, or as many times as the count given
    // for the bytes to let through.
    if (Armed("flock_replace") && File_Matches(fd)) {
        char target[4096];
        File_Path(fd, target);
        ::unlink(target);
        if (--Pass_Bytes <= 0)
            Error = 0;
    }
    Slow_Down(Slow_File(fd));
    return real(fd, operation);
}

__attribute__((visibility("default"))) int fstat(int fd, struct stat *status)
{
    static const auto real = Real<int (*)(int, struct stat *)>("fstat");
    Slow_Down(Slow_File(fd));
    return real(fd, status);
}

__attribute__((visibility("default"))) int stat(const char *path, struct stat *status)
{
    static const auto real = Real<int (*)(const char *, struct stat *)>("stat");
    Slow_Down(Slow_Path(path));
    return real(path, status);
}

__attribute__((visibility("default"))) int lstat(const char *path, struct stat *status)
{
    static const auto real = Real<int (*)(const char *, struct stat *)>("lstat");
    Slow_Down(Slow_Path(path));
    return real(path, status);
}

// A change of owner is refused as it is to a user who is not root; a
// change of the group alone still passes.
__attribute__((visibility("default"))) int fchown(int fd, uid_t user, gid_t group)
{
    static const auto real = Real<int (*)(int, uid_t, gid_t)>("fchown");
    Slow_Down(Slow_File(fd));
    if (user != static_cast<uid_t>(-1) && Fails(Armed("fchown") && File_Matches(fd)))
        return -1;
    return real(fd, user, group);
}

__attribute__((visibility("default"))) int fchmod(int fd, mode_t mode)
{
    static const auto real = Real<int (*)(int, mode_t)>("fchmod");
    Slow_Down(Slow_File(fd));
    if (Fails(Armed("fchmod") && File_Matches(fd)))
        return -1;
    return real(fd, mode);
}

__attribute__((visibility("default"))) int unlink(const char *path)
{
    static const auto real = Real<int (*)(const char *)>("unlink");
    Slow_Down(Slow_Path(path));
    return real(path);
}

// A folder's listing: its opening (an open and a look at it), the system's
// reading of its entries (at the first entry and at the end) and closing.
__attribute__((visibility("default"))) DIR *opendir(const char *path)
{
    static const auto real = Real<DIR *(*)(const char *)>("opendir");
    Slow_Down(Slow_Path(path));
    Slow_Down(Slow_Path(path));
    return real(path);
}

__attribute__((visibility("default"))) struct dirent *readdir(DIR *folder)
{
    static const auto real = Real<struct dirent *(*)(DIR *)>("readdir");
    static thread_local DIR *last = nullptr;
    struct dirent *entry = real(folder);
    if (folder != last || !entry)
        Slow_Down(Slow_File(dirfd(folder)));
    last = entry ? folder : nullptr;
    return entry;
}

__attribute__((visibility("default"))) int closedir(DIR *folder)
{
    static const auto real = Real<int (*)(DIR *)>("closedir");
    Slow_Down(Slow_File(dirfd(folder)));
    return real(folder);
}
}
