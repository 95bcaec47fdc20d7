// The file calls a save is made of, one by one: a file read whole however
// its size changed since it was looked at, in as few reads as that allows;
// new files under fresh names, their owner's alone; and all of it with
// descriptor 0 free, as in a program started with its input closed. Run
// with the fail shim preloaded (ctest does), which counts reads and fails
// a folder's sync on request.
#include "failshim/failshimtest.h"
#include "testsupport.h"

#include "filesync.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes that differ from one place to the next, so that a piece read into
// the wrong place shows.
QByteArray Pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int at = 0; at < size; ++at)
        bytes[at] = static_cast<char>('a' + (at * 7 + at / 251) % 26);
    return bytes;
}

bool Descriptor_Open(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// Closes descriptor 0 for as long as it lives, so that the next file
// opened gets it, and gives the old one back after.
class Input_Closed
{
public:
    Input_Closed() : Saved(::dup(0))
    {
        ::close(0);
    }
    ~Input_Closed()
    {
        if (Saved < 0)
            return;
        ::dup2(Saved, 0);
        ::close(Saved);
    }
    Input_Closed(const Input_Closed &) = delete;
    Input_Closed &operator=(const Input_Closed &) = delete;

private:
    int Saved;
};

} // namespace

class Test_File_Sync : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    void Read_Whole_data();
    void Read_Whole();
    void Read_Absent();
    void Read_Failure_Closes();
    void Interrupted_Reads();
    void Largest_File_data();
    void Largest_File();
    void New_Names();
    void Failed_Creation_Closes_Nothing();
    void Read_Back_data();
    void Read_Back();
    void Descriptor_Zero();
    void Folder_Sync_Fails_On_Descriptor_Zero();
};

void Test_File_Sync::Read_Whole_data()
{
    QTest::addColumn<int>("size");
    // What the file's size was seen to be before the read.
    QTest::addColumn<int>("hint");
    QTest::addColumn<int>("reads");
    QTest::newRow("empty") << 0 << 0 << 1;
    QTest::newRow("small, as seen") << 100 << 100 << 2;
    QTest::newRow("small, grown since") << 100 << 0 << 2;
    QTest::newRow("a block, as seen") << 4096 << 4096 << 2;
    QTest::newRow("two blocks, as seen") << 6000 << 6000 << 2;
    QTest::newRow("two blocks, shrunk since") << 6000 << 7000 << 2;
    QTest::newRow("two blocks, one byte less seen") << 6000 << 5999 << 2;
    // The first room is a block: filled twice over before the end is seen.
    QTest::newRow("three blocks, grown since") << 10000 << 100 << 4;
    QTest::newRow("large, as seen") << 3000000 << 3000000 << 2;
}

void Test_File_Sync::Read_Whole()
{
    QFETCH(int, size);
    QFETCH(int, hint);
    QFETCH(int, reads);
    using Count_Function = void (*)(const char *);
    using Reads_Function = long (*)();
    const auto count = Shim<Count_Function>("norvale_count_reads");
    const auto counted = Shim<Reads_Function>("norvale_reads");
    QVERIFY2(count && counted, Shim_Missing);

    const QString path = Home->Path() + "/whole.ini";
    Write_File(path, Pattern(size));
    QByteArray contents("left from before");
    bool exists = false;
    QString reason;
    count(QFile::encodeName(path).constData());
    const bool read = Read_Whole_File(path, hint, contents, exists, reason);
    const long taken = counted();
    count("");
    QVERIFY2(read, qPrintable(reason));
    QVERIFY(exists);
    QCOMPARE(contents.size(), size);
    QVERIFY(contents == Pattern(size));
    QCOMPARE(taken, long(reads));
}

void Test_File_Sync::Largest_File_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("hint");
    QTest::addColumn<bool>("read");
    const qint64 largest = qint64(1) << 28;
    QTest::newRow("256 MiB, grown since") << largest << qint64(0) << true;
    QTest::newRow("a byte more, as seen") << largest + 1 << largest + 1 << false;
    QTest::newRow("a byte more, grown since") << largest + 1 << qint64(100) << false;
}

void Test_File_Sync::Largest_File()
{
    // A settings file of 256 MiB is read; a larger one is refused, and the
    // program goes on (a byte array of Qt 5 cannot grow to 2 GiB).
    QFETCH(qint64, size);
    QFETCH(qint64, hint);
    QFETCH(bool, read);
    const QString path = Home->Path() + "/large.ini";
    {
        // Sparse: it takes no room on the disk.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("[General]\n") == 10);
        QVERIFY(file.resize(size));
    }
    QByteArray contents("left from before");
    bool exists = false;
    QString reason;
    const int open_before = Open_Descriptors();
    QCOMPARE(Read_Whole_File(path, hint, contents, exists, reason), read);
    QCOMPARE(Open_Descriptors(), open_before);
    QVERIFY(exists);
    if (read) {
        QCOMPARE(qint64(contents.size()), size);
        QVERIFY(contents.startsWith("[General]\n"));
        QCOMPARE(contents.at(contents.size() - 1), '\0');
    } else {
        QCOMPARE(reason, QStringLiteral("The file is too large"));
    }
    contents = QByteArray();
    QVERIFY(QFile::remove(path));
}

void Test_File_Sync::Read_Failure_Closes()
{
    // A read that fails says why and leaves the file closed.
    const Fail_Function fail = Fail_Shim();
    QVERIFY2(fail, Shim_Missing);
    const QString path = Home->Path() + "/unreadable.ini";
    Write_File(path, Pattern(100));
    QByteArray contents;
    bool exists = false;
    QString reason;
    const int open_before = Open_Descriptors();
    fail("read", EIO, QFile::encodeName(path).constData(), 0);
    const bool read = Read_Whole_File(path, 100, contents, exists, reason);
    fail("", 0, "", 0);
    QVERIFY(!read);
    QCOMPARE(reason, qt_error_string(EIO));
    QCOMPARE(Open_Descriptors(), open_before);
}

void Test_File_Sync::Interrupted_Reads()
{
    // A read interrupted by a signal is tried again, and the file's end
    // read after it ends the reading: errno still says EINTR then.
    const Fail_Function fail = Fail_Shim();
    QVERIFY2(fail, Shim_Missing);
    const QString path = Home->Path() + "/whole.ini";
    const QByteArray data = Pattern(100);
    Write_File(path, data);
    QByteArray contents;
    bool exists = false;
    QString reason;
    fail("interrupt", EINTR, QFile::encodeName(path).constData(), 0);
    QVERIFY2(Read_Whole_File(path, 100, contents, exists, reason), qPrintable(reason));
    fail("", 0, "", 0);
    QVERIFY(contents == data);

    // An empty file's read back is its end alone.
    New_File file;
    QVERIFY2(file.Create(Home->Path() + "/settings.ini.norvale-", reason), qPrintable(reason));
    fail("interrupt", EINTR, QFile::encodeName(file.Name()).constData(), 0);
    const bool read_back = file.Reads_Back(QByteArray(), reason);
    fail("", 0, "", 0);
    QVERIFY(read_back);
}

void Test_File_Sync::Read_Absent()
{
    QByteArray contents;
    bool exists = true;
    QString reason;
    QVERIFY(Read_Whole_File(Home->Path() + "/nothing.ini", 0, contents, exists, reason));
    QVERIFY(!exists);
    QVERIFY(contents.isEmpty());
}

void Test_File_Sync::New_Names()
{
    // Many at once, each under its own name: the prefix and six letters or
    // digits, made for its owner alone.
    const QString folder = Home->Path() + "/new";
    QVERIFY(QDir().mkpath(folder));
    const QString prefix = folder + "/settings.ini.norvale-";
    const QRegularExpression form("^" + QRegularExpression::escape(prefix) + "[A-Za-z0-9]{6}$");
    {
        std::vector<std::unique_ptr<New_File>> files;
        QSet<QString> names;
        for (int made = 0; made < 100; ++made) {
            files.push_back(std::make_unique<New_File>());
            QString reason;
            QVERIFY2(files.back()->Create(prefix, reason), qPrintable(reason));
            const QString name = files.back()->Name();
            QVERIFY2(form.match(name).hasMatch(), qPrintable(name));
            names.insert(QFileInfo(name).fileName());
            struct stat status = {};
            QCOMPARE(::stat(QFile::encodeName(name).constData(), &status), 0);
            QCOMPARE(status.st_mode & 07777, 0600u);
        }
        QCOMPARE(names.size(), 100);
        const QStringList entries = Folder_Entries(folder);
        QCOMPARE(QSet<QString>(entries.begin(), entries.end()), names);
    }
    // Not put in place, they go again.
    QCOMPARE(Folder_Entries(folder), QStringList());
}

void Test_File_Sync::Failed_Creation_Closes_Nothing()
{
    // A new file that could not be made closes none of the program's
    // descriptors as it goes, 0 included.
    Input_Closed closed;
    const int null = ::open("/dev/null", O_RDONLY);
    QCOMPARE(null, 0);
    {
        New_File file;
        QString reason;
        QVERIFY(!file.Create(Home->Path() + "/no-folder/settings.ini.norvale-", reason));
        QCOMPARE(reason, qt_error_string(ENOENT));
    }
    QVERIFY(Descriptor_Open(0));
    ::close(null);
}

void Test_File_Sync::Read_Back_data()
{
    QTest::addColumn<int>("size");
    // Where a byte of the written file is changed before it is read back
    // (-1: none), and how many bytes are added to it or cut off its end.
    QTest::addColumn<int>("changed_at");
    QTest::addColumn<int>("added");
    QTest::addColumn<bool>("reads_back");
    // The piece read back at once is 4 MiB.
    const int large = 9 * 1024 * 1024;
    QTest::newRow("as written") << 500 << -1 << 0 << true;
    QTest::newRow("first byte changed") << 500 << 0 << 0 << false;
    QTest::newRow("last byte changed") << 500 << 499 << 0 << false;
    QTest::newRow("a byte more") << 500 << -1 << 1 << false;
    QTest::newRow("a byte less") << 500 << -1 << -1 << false;
    QTest::newRow("empty, as written") << 0 << -1 << 0 << true;
    QTest::newRow("empty, a byte more") << 0 << -1 << 1 << false;
    QTest::newRow("large, as written") << large << -1 << 0 << true;
    QTest::newRow("large, a byte changed in its second piece") << large << 5000000 << 0 << false;
    QTest::newRow("large, last byte changed") << large << large - 1 << 0 << false;
    QTest::newRow("large, a byte more") << large << -1 << 1 << false;
    QTest::newRow("large, a byte less") << large << -1 << -1 << false;
    // Whole pieces: the last one read ends where the written bytes do, and
    // only a further read sees whether the file goes on.
    const int whole_pieces = 8 * 1024 * 1024;
    QTest::newRow("whole pieces, as written") << whole_pieces << -1 << 0 << true;
    QTest::newRow("whole pieces, a byte more") << whole_pieces << -1 << 1 << false;
}

void Test_File_Sync::Read_Back()
{
    // A new file reads back as written only when it holds those bytes and
    // no more: one a disk changed, cut short or lengthened is not put in
    // place.
    QFETCH(int, size);
    QFETCH(int, changed_at);
    QFETCH(int, added);
    QFETCH(bool, reads_back);
    const QByteArray data = Pattern(size);
    New_File file;
    QString reason;
    QVERIFY2(file.Create(Home->Path() + "/settings.ini.norvale-", reason), qPrintable(reason));
    QVERIFY2(file.Write(data, reason), qPrintable(reason));
    {
        QFile beneath(file.Name());
        QVERIFY(beneath.open(QIODevice::ReadWrite));
        if (changed_at >= 0) {
            QVERIFY(beneath.seek(changed_at));
            QCOMPARE(beneath.write(QByteArray(1, static_cast<char>(data.at(changed_at) ^ 1))),
                     qint64(1));
        }
        if (added > 0) {
            QVERIFY(beneath.seek(size));
            QCOMPARE(beneath.write(QByteArray(added, 'a')), qint64(added));
        }
        if (added < 0)
            QVERIFY(beneath.resize(size + added));
    }
    QCOMPARE(file.Reads_Back(data, reason), reads_back);
}

void Test_File_Sync::Descriptor_Zero()
{
    const QString folder = Home->Path() + "/zero";
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/settings.ini";
    const QByteArray old = Pattern(300);
    const QByteArray data = Pattern(500);
    Write_File(path, old);
    QString reason;

    Input_Closed closed;
    QVERIFY(!Descriptor_Open(0));
    QByteArray contents;
    bool exists = false;
    QVERIFY2(Read_Whole_File(path, old.size(), contents, exists, reason), qPrintable(reason));
    QVERIFY(exists);
    QVERIFY(contents == old);
    QVERIFY(!Descriptor_Open(0));

    {
        Open_Folder opened(folder);
        QVERIFY(Descriptor_Open(0));
        {
            New_File file;
            QVERIFY2(file.Create(path + ".norvale-", reason), qPrintable(reason));
            QVERIFY(Descriptor_Open(0)); // still the folder's
            QVERIFY2(file.Write(data, reason), qPrintable(reason));
        }
        QVERIFY2(opened.Sync(reason), qPrintable(reason));
    }
    QVERIFY(!Descriptor_Open(0));
    QCOMPARE(Folder_Entries(folder), QStringList{"settings.ini"});

    {
        New_File file;
        QVERIFY2(file.Create(path + ".norvale-", reason), qPrintable(reason));
        QVERIFY(Descriptor_Open(0));
        QVERIFY2(file.Write(data, reason), qPrintable(reason));
        QVERIFY2(file.Sync(reason), qPrintable(reason));
        QVERIFY(file.Reads_Back(data, reason));
        QVERIFY2(file.Replace(path, reason), qPrintable(reason));
    }
    QVERIFY(!Descriptor_Open(0));
    {
        New_File file;
        QVERIFY2(file.Create(path + ".norvale-", reason), qPrintable(reason));
        QVERIFY(Descriptor_Open(0));
    }
    QVERIFY(!Descriptor_Open(0));
    QCOMPARE(Folder_Entries(folder), QStringList{"settings.ini"});
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll() == data);
}

void Test_File_Sync::Folder_Sync_Fails_On_Descriptor_Zero()
{
    const Fail_Function fail = Fail_Shim();
    QVERIFY2(fail, Shim_Missing);
    const QString folder = Home->Path() + "/zero";
    QVERIFY(QDir().mkpath(folder));
    QString reason;
    bool synced = true;
    {
        Input_Closed closed;
        Open_Folder opened(folder);
        QVERIFY(Descriptor_Open(0));
        fail("fsync_folder", EIO, QFile::encodeName(folder).constData(), 0);
        synced = opened.Sync(reason);
        fail("", 0, "", 0);
    }
    QVERIFY(!synced);
    QCOMPARE(reason, qt_error_string(EIO));
}

NORVALE_TEST_MAIN(Test_File_Sync)
#include "tst_filesync.moc"
