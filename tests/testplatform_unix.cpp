// Test homes, Qt's folders and special files on Unix, where the program's
// home is HOME.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QThread>

#include <functional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Previous_Home is read in the initialiser list, before the body points HOME at the new folder, so
// that the destructor can put the old value back.
Fresh_Home::Fresh_Home()
    : Folder(new QTemporaryDir(QDir::tempPath() + QStringLiteral("/norvale-home-XXXXXX"))),
      Previous_Home(qgetenv("HOME"))
{
    if (!Folder->isValid())
        qFatal("cannot make a temporary home folder");
    Home_Path = Folder->path();
    qputenv("HOME", QFile::encodeName(Home_Path));
}

Fresh_Home::~Fresh_Home()
{
    qputenv("HOME", Previous_Home);
}

void Prepare_Platform(const Fresh_Home &home)
{
    // Qt's runtime files go to a private folder inside the test's home.
    const QString runtime = home.Path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // mkpath leaves the permissions to the umask. They are narrowed to the owner alone, which is
    // what Qt expects of XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

bool Fresh_Home::Can_Move()
{
    return true;
}

bool Running_As_Administrator()
{
    // Permission checks go by the effective user, and root passes them whatever the mode bits say.
    return ::geteuid() == 0;
}

bool Has_Special_Files()
{
    return true;
}

bool Make_Fifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool Make_Null_Device(const QString &path)
{
    // Making a device node takes privilege, so an ordinary user gets false.
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

bool Set_Owner(const QString &path, uint user, uint group)
{
    return ::chown(QFile::encodeName(path).constData(), user, group) == 0;
}

namespace {

// The child last started by Start_Holder, or -1 when there is none to wait for. A new holder
// overwrites it, so call Wait_For_Holder between two.
pid_t Holder = -1;

} // namespace

bool Leave_Lock_Of_Ended_Process(const QString &lock_path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(lock_path);
        // Ends without unlocking, as a killed process does.
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    // The test for child > 0 comes first: after a failed fork, waitpid(-1) would wait for some
    // other child. Reaping the child here also means its process id is no longer running when the
    // caller meets the lock.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0 && QFile::exists(lock_path);
}

// Starts `hold` in a child process of its own (Holder), which says through
// `taken` whether it took the lock, then holds it as long as it holds;
// true once the child has said it took it.
bool Start_Holder(const std::function<void(const std::function<void(bool)> &taken)> &hold)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    Holder = ::fork();
    if (Holder == 0) {
        ::close(ready[0]);
        hold([&ready](bool taken) {
            const char byte = taken ? 1 : 0;
            const ssize_t written = ::write(ready[1], &byte, 1);
            static_cast<void>(written);
        });
        ::_exit(0);
    }
    ::close(ready[1]);
    char taken = 0;
    // The parent has closed its own write end, so a child that dies without a word ends this read
    // with 0 bytes instead of blocking it. After a false, a started child may still be running,
    // and Holder keeps its id.
    const bool held = Holder > 0 && ::read(ready[0], &taken, 1) == 1 && taken == 1;
    ::close(ready[0]);
    return held;
}

bool Hold_Lock(const QString &lock_path, int milliseconds)
{
    return Start_Holder([&](const std::function<void(bool)> &taken) {
        QLockFile lock(lock_path);
        taken(lock.tryLock(0));
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        lock.unlock();
    });
}

bool Hold_Lock_In_Turn(const QString &lock_path, int holders, int milliseconds)
{
    const QByteArray path = QFile::encodeName(lock_path);
    const auto take = [&path] {
        const int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // LOCK_NB makes a lock held elsewhere fail at once; it gives -1, just as a failed open
        // does.
        if (handle >= 0 && ::flock(handle, LOCK_EX | LOCK_NB) != 0) {
            ::close(handle);
            return -1;
        }
        return handle;
    };
    return Start_Holder([&](const std::function<void(bool)> &taken) {
        int held = take();
        taken(held >= 0);
        // Each turn unlinks the file while its lock is still held, and the next take() creates and
        // locks a new file under the same path before the old handle is closed. With 3 holders and
        // 100 ms there are two such changes and three sleeps, about 300 ms in all. A failed take()
        // ends the turns early.
        for (int holder = 1; held >= 0; ++holder) {
            QThread::msleep(static_cast<unsigned long>(milliseconds));
            ::unlink(path.constData());
            const int next = holder < holders ? take() : -1;
            ::close(held);
            held = next;
        }
    });
}

void Wait_For_Holder()
{
    int status = 0;
    if (Holder > 0)
        ::waitpid(Holder, &status, 0);
    // Forgotten once reaped, so a second call does nothing.
    Holder = -1;
}

int Run_Together(int count, const std::function<bool(int)> &job)
{
    // Each waits until the pipe is closed, which lets them all go at once.
    int go[2];
    if (::pipe(go) != 0)
        return -1;
    QVector<pid_t> children;
    for (int index = 0; index < count; ++index) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(go[1]);
            char byte = 0;
            // Nothing is ever written: the read returns at end of file, once the parent and each
            // child have closed their write ends. A child that kept its own go[1] open would wait
            // for itself.
            const ssize_t taken = ::read(go[0], &byte, 1);
            static_cast<void>(taken);
            ::_exit(job(index) ? 0 : 1);
        }
        if (child > 0)
            children.append(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    // Children that could not be started count as failed: of 4 wanted, 3 started and 1 of those
    // failing gives 2.
    int failed = count - static_cast<int>(children.size());
    for (const pid_t child : children) {
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failed;
    }
    return failed;
}

QString Account_Home()
{
    // Asks the account database, so a HOME changed by Fresh_Home has no effect here.
    const passwd *account = ::getpwuid(::getuid());
    return account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QString();
}

bool Has_Account()
{
    return ::getpwuid(::getuid()) != nullptr;
}

// Kept is a duplicate of standard input, or -1 if it could not be made; then nothing is closed and
// nothing is put back.
Standard_Input_Closed::Standard_Input_Closed() : Kept(::dup(STDIN_FILENO))
{
    if (Kept >= 0)
        ::close(STDIN_FILENO);
}

Standard_Input_Closed::~Standard_Input_Closed()
{
    if (Kept >= 0) {
        ::dup2(Kept, STDIN_FILENO);
        ::close(Kept);
    }
}

bool Standard_Input_Closed::Closed() const
{
    // F_GETFD fails only on a number that is not open. A file opened meanwhile may be given the
    // free number 0, and this then returns false.
    return Kept >= 0 && ::fcntl(STDIN_FILENO, F_GETFD) < 0;
}
