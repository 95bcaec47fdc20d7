#include "filesync.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Six letters or digits, as QTemporaryFile makes them.
QString Random_Suffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int at = 0; at < 6; ++at)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return suffix;
}

// As many names tried as it takes to find a free one among leftovers.
const int Name_Attempts = 100;

// The largest file a save reads, 256 MiB: a settings file holds a few
// hundred bytes, and a byte array of Qt 5 cannot hold 2 GiB (growing one
// to it ends the program). A larger file is refused, and left as it is.
const int Largest_File = 1 << 28;

// Read back in pieces of this size, so that a large file is never held
// twice, and takes a few calls, not hundreds.
const qint64 Read_Back_Piece = qint64(4) * 1024 * 1024;

// All of `data`, written in as many calls of `write_some` as it takes:
// each writes what it can of the rest and says how much, or 0 or less
// (with the reason set) when it cannot write any.
bool Write_In_Pieces(const QByteArray &data,
                     const std::function<qint64(const char *, qint64, QString &)> &write_some,
                     QString &reason)
{
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 written = write_some(data.constData() + done, data.size() - done, reason);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

QString New_File::Name() const
{
    return Path;
}

QString Link_Target(const QString &link)
{
    return QFileInfo(link).symLinkTarget();
}

bool Write_All(QFileDevice &file, const QByteArray &data, QString &reason)
{
    return Write_In_Pieces(
        data,
        [&file](const char *from, qint64 size, QString &why) {
            const qint64 written = file.write(from, size);
            if (written <= 0)
                why = file.errorString();
            return written;
        },
        reason);
}

#ifdef Q_OS_WIN

File_Status Status_Of(const QString &path)
{
    const QFileInfo info(path);
    File_Status status;
    status.Link = info.isSymLink();
    status.Exists = status.Link || info.exists();
    status.Regular = info.isFile();
    status.Owner_Writable = info.permissions().testFlag(QFileDevice::WriteOwner);
    status.Mode = static_cast<unsigned>(info.permissions());
    status.Size = info.size();
    status.Modified = info.lastModified().toSecsSinceEpoch();
    return status;
}

bool Read_Whole_File(const QString &path, qint64 /*size_hint*/, QByteArray &contents, bool &exists,
                     QString &reason)
{
    QFile file(path);
    exists = file.exists();
    if (!exists)
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    // QIODevice::readAll gives an empty array, and no error, for a file
    // it cannot hold.
    if (file.size() > Largest_File) {
        reason = QStringLiteral("The file is too large");
        return false;
    }
    contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return false;
    }
    return true;
}

struct Open_Folder::Handle
{
};

Open_Folder::Open_Folder(const QString &path) : Path(path) {}

Open_Folder::~Open_Folder() = default;

QStringList Open_Folder::Names_Beginning(const QString &prefix)
{
    return QDir(Path).entryList({prefix + QLatin1Char('*')},
                                QDir::Files | QDir::Hidden | QDir::System);
}

bool Open_Folder::Sync(QString & /*reason*/)
{
    return true;
}

struct New_File::Handle
{
    QFile File;
};

New_File::New_File() = default;

New_File::~New_File()
{
    if (Opened)
        Opened->File.close();
    if (!Path.isEmpty() && !Placed)
        QFile::remove(Path);
}

bool New_File::Create(const QString &prefix, QString &reason)
{
    for (int attempt = 0; attempt < Name_Attempts; ++attempt) {
        auto opened = std::make_unique<Handle>();
        opened->File.setFileName(prefix + Random_Suffix());
        if (opened->File.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            Path = opened->File.fileName();
            Opened = std::move(opened);
            return true;
        }
        reason = opened->File.errorString();
        if (!opened->File.exists())
            return false;
    }
    return false;
}

void New_File::Take_Owner(const File_Status & /*model*/) {}

bool New_File::Take_Permissions(const File_Status &model, QString &reason)
{
    if (!Opened->File.setPermissions(QFileDevice::Permissions(static_cast<int>(model.Mode)))) {
        reason = QStringLiteral("Its permissions could not be kept");
        return false;
    }
    return true;
}

bool New_File::Write(const QByteArray &data, QString &reason)
{
    return Write_All(Opened->File, data, reason);
}

bool New_File::Sync(QString &reason)
{
    if (_commit(Opened->File.handle()) == 0)
        return true;
    reason = qt_error_string(errno);
    return false;
}

bool New_File::Reads_Back(const QByteArray &data, QString &reason)
{
    if (!Opened->File.seek(0)) {
        reason = Opened->File.errorString();
        return false;
    }
    const QByteArray read_back = Opened->File.readAll();
    if (Opened->File.error() != QFileDevice::NoError) {
        reason = Opened->File.errorString();
        return false;
    }
    return read_back == data;
}

bool New_File::Replace(const QString &target, QString &reason)
{
    Opened->File.close();
    const bool moved = MoveFileExW(reinterpret_cast<const wchar_t *>(Path.utf16()),
                                   reinterpret_cast<const wchar_t *>(target.utf16()),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!moved)
        reason = qt_error_string(static_cast<int>(GetLastError()));
    Placed = moved;
    return moved;
}

void Take_Owner_Of(const QString & /*model*/, const QString & /*path*/) {}

#else

namespace {

File_Status From_Stat(const struct stat &file)
{
    File_Status status;
    status.Exists = true;
    status.Link = S_ISLNK(file.st_mode);
    status.Regular = S_ISREG(file.st_mode);
    status.Owner_Writable = (file.st_mode & S_IWUSR) != 0;
    status.Owner = file.st_uid;
    status.Group = file.st_gid;
    status.Mode = file.st_mode & 07777;
    status.Size = file.st_size;
    status.Modified = file.st_mtim.tv_sec;
    return status;
}

} // namespace

File_Status Status_Of(const QString &path)
{
    struct stat file = {};
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0)
        return {};
    return From_Stat(file);
}

bool Read_Whole_File(const QString &path, qint64 size_hint, QByteArray &contents, bool &exists,
                     QString &reason)
{
    exists = true;
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) {
        exists = errno != ENOENT;
        reason = qt_error_string(errno);
        return !exists;
    }
    // Room for one byte more than was seen, so that one read finds both the
    // whole file and its end; a file grown since only takes more reads.
    // Never more than one byte over the largest, which tells a file too
    // large.
    contents.resize(static_cast<int>(
        std::min<qint64>(std::max<qint64>(size_hint + 1, 4096), qint64(Largest_File) + 1)));
    qint64 done = 0;
    for (;;) {
        if (done == contents.size()) {
            if (contents.size() > Largest_File) {
                reason = QStringLiteral("The file is too large");
                ::close(handle);
                return false;
            }
            contents.resize(static_cast<int>(
                std::min<qint64>(qint64(contents.size()) * 2, qint64(Largest_File) + 1)));
        }
        const ssize_t got =
            ::read(handle, contents.data() + done, static_cast<size_t>(contents.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = qt_error_string(errno);
            ::close(handle);
            return false;
        }
        if (got == 0)
            break;
        done += got;
    }
    ::close(handle);
    contents.resize(static_cast<int>(done));
    return true;
}

struct Open_Folder::Handle
{
    int Folder = -1;
    int Error = 0;
};

Open_Folder::Open_Folder(const QString &path) : Path(path), Opened(std::make_unique<Handle>())
{
    Opened->Folder =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Opened->Folder < 0)
        Opened->Error = errno;
}

Open_Folder::~Open_Folder()
{
    if (Opened->Folder >= 0)
        ::close(Opened->Folder);
}

QStringList Open_Folder::Names_Beginning(const QString &prefix)
{
    QStringList names;
    DIR *const folder = ::opendir(QFile::encodeName(Path).constData());
    if (!folder)
        return names;
    const QByteArray start = QFile::encodeName(prefix);
    while (const dirent *entry = ::readdir(folder))
        if (std::strncmp(entry->d_name, start.constData(), static_cast<size_t>(start.size())) == 0)
            names.append(QFile::decodeName(entry->d_name));
    ::closedir(folder);
    return names;
}

bool Open_Folder::Sync(QString &reason)
{
    // The folder opened before the rename is the one the rename changed.
    const bool synced = Opened->Folder >= 0 && ::fsync(Opened->Folder) == 0;
    if (!synced)
        reason = qt_error_string(Opened->Folder >= 0 ? errno : Opened->Error);
    return synced;
}

struct New_File::Handle
{
    int File = -1;
};

New_File::New_File() : Opened(std::make_unique<Handle>()) {}

New_File::~New_File()
{
    if (Opened->File >= 0)
        ::close(Opened->File);
    if (!Path.isEmpty() && !Placed)
        ::unlink(QFile::encodeName(Path).constData());
}

bool New_File::Create(const QString &prefix, QString &reason)
{
    for (int attempt = 0; attempt < Name_Attempts; ++attempt) {
        const QString path = prefix + Random_Suffix();
        // Readable by its owner alone until it takes the old file's
        // permissions, as a temporary file is made.
        const int handle = ::open(QFile::encodeName(path).constData(),
                                  O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (handle >= 0) {
            Opened->File = handle;
            Path = path;
            return true;
        }
        reason = qt_error_string(errno);
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void New_File::Take_Owner(const File_Status &model)
{
    // Another user's file, kept by a user of its group: the group alone.
    // Failing is no fault: the file is then the writer's, as any new file.
    if (::fchown(Opened->File, model.Owner, model.Group) != 0)
        static_cast<void>(::fchown(Opened->File, static_cast<uid_t>(-1), model.Group));
}

bool New_File::Take_Permissions(const File_Status &model, QString &reason)
{
    if (::fchmod(Opened->File, model.Mode) != 0) {
        reason = QStringLiteral("Its permissions could not be kept");
        return false;
    }
    return true;
}

bool New_File::Write(const QByteArray &data, QString &reason)
{
    return Write_In_Pieces(
        data,
        [this](const char *from, qint64 size, QString &why) -> qint64 {
            for (;;) {
                const ssize_t written = ::write(Opened->File, from, static_cast<size_t>(size));
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    why = qt_error_string(written < 0 ? errno : ENOSPC);
                return written;
            }
        },
        reason);
}

bool New_File::Sync(QString &reason)
{
    if (::fsync(Opened->File) == 0)
        return true;
    reason = qt_error_string(errno);
    return false;
}

bool New_File::Reads_Back(const QByteArray &data, QString &reason)
{
    // In pieces, each asking for one byte more than is left, so that a
    // small file reads back in one call that also sees its end.
    QByteArray piece(static_cast<int>(std::min<qint64>(data.size() + 1, Read_Back_Piece)),
                     Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const qint64 wanted = std::min<qint64>(piece.size(), data.size() - done + 1);
        const ssize_t got = ::pread(Opened->File, piece.data(), static_cast<size_t>(wanted), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = qt_error_string(errno);
            return false;
        }
        if (done + got > data.size() ||
            std::memcmp(piece.constData(), data.constData() + done, static_cast<size_t>(got)) != 0)
            return false;
        done += got;
        if (got == 0 || (done == data.size() && got < wanted))
            return done == data.size();
    }
}

bool New_File::Replace(const QString &target, QString &reason)
{
    // Closed first: on a network file system the close is where a write
    // that did not reach the server fails.
    const int handle = Opened->File;
    Opened->File = -1;
    if (::close(handle) != 0) {
        reason = qt_error_string(errno);
        return false;
    }
    Placed =
        ::rename(QFile::encodeName(Path).constData(), QFile::encodeName(target).constData()) == 0;
    if (!Placed)
        reason = qt_error_string(errno);
    return Placed;
}

void Take_Owner_Of(const QString &model, const QString &path)
{
    struct stat owner = {};
    if (::stat(QFile::encodeName(model).constData(), &owner) != 0)
        return;
    // Failing is no fault: the file is then the writer's, as any new file.
    const uid_t user = ::geteuid() == 0 ? owner.st_uid : static_cast<uid_t>(-1);
    static_cast<void>(::chown(QFile::encodeName(path).constData(), user, owner.st_gid));
}

#endif
