// A save that fails, wherever it fails, leaves the old settings file as it
// was, byte for byte, says so once, and the program still ends with 0.
// The failures come from a preloaded shim (failshim/) and, where the
// machine allows a private mount namespace, from a real tiny disk and a
// read-only folder (in-small-disk.sh).
#include "failshim/failshimtest.h"
#include "testsupport.h"

#include "pendingmessage.h"
#include "tnorvale.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A close's own save on the slowed folder: its lock, its look at the
// file, the file written, synced, read back and renamed, the folder
// synced; with room for a save the close stopped, not for a whole one.
const long Close_Calls_At_Most = 35;
// The shim's record of the writes, syncs and renames of files whose path
// contains a text, one event a line: "write PATH", "sync PATH",
// "rename FROM TO".
struct Recorder
{
    using Start_Function = void (*)(const char *);
    using Events_Function = const char *(*)();
    Start_Function Start = Shim<Start_Function>("norvale_record");
    Events_Function Events = Shim<Events_Function>("norvale_events");

    QVector<QStringList> Take()
    {
        QVector<QStringList> events;
        for (const QString &line : QString::fromLocal8Bit(Events()).split('\n', Qt::SkipEmptyParts))
            events.append(line.split(' '));
        Start("");
        return events;
    }
};

// A file a previous run left, with keys of another program beside ours and
// as much padding as asked, so that a copy of it takes several blocks.
QByteArray Old_File(int padding)
{
    QByteArray file("[General]\nAxis_CTE=12\nAxis_Temp=21\nNominal_Length=250\n"
                    "Part_CTE=13\nPart_Temp=19\nUnits_Metric=true\n");
    if (padding > 0)
        file += "Padding=" + QByteArray(padding, 'p') + "\n";
    file += "\n[Window]\nGeometry=1,2,3\n";
    return file;
}

const Named_Texts Old_Shown{{Axis_Temp, "21.00"},
                            {Axis_CTE, "12.0"},
                            {Part_Temp, "19.00"},
                            {Part_CTE, "13.0"},
                            {Nominal_Length, "250.000"}};

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class Test_Save_Failures : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    void Failing_Calls_data();
    void Failing_Calls();
    void Full_Disk_data();
    void Full_Disk();
    void Read_Only_Folder();
    void Cut_Anywhere();
    void Syncs();
    void Folder_Sync_Fails();
    void Note_Whole_Or_Absent_data();
    void Note_Whole_Or_Absent();
    void Empty_Note_Not_Kept();
    void Slow_Disk();
    void Commit_During_A_Save_Follows_It();
    void Lock_Waited_In_Few_Attempts();
    void Lock_Attempts_data();
    void Lock_Attempts();
    void Lock_Files_Replaced_In_Turn();
    void Group_Kept_Without_Owner_Change();
    void Names_Taken_data();
    void Names_Taken();
    void Short_Calls_data();
    void Short_Calls();

private:
    // Opens the dialog on the old file, enters a value, arms the failure,
    // closes it from the event loop as the window's close button would, and
    // checks what a user would find afterwards.
    void Close_And_Check(const QByteArray &old, const QString &reason,
                         const std::function<void()> &arm, const std::function<void()> &disarm);
    // The same, for a save that must succeed all the same: no message, the
    // new value in the old file's text, nothing left beside it.
    void Close_And_Check_Saved(const QByteArray &old, const std::function<void()> &arm,
                               const std::function<void()> &disarm);
};

void Test_Save_Failures::Close_And_Check_Saved(const QByteArray &old,
                                               const std::function<void()> &arm,
                                               const std::function<void()> &disarm)
{
    const QString path = Home->Settings_Path();
    Write_File(path, old);
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
        arm();
        const int code = Exit_Code_Of_Close(dialog);
        disarm();
        QCOMPARE(code, 0);
    }
    QCOMPARE(Messages->Take(), QStringList());
    QByteArray saved = old;
    saved.replace("Part_Temp=19\n", "Part_Temp=25.5\n");
    QCOMPARE(Contents(path), saved);
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
}

void Test_Save_Failures::Close_And_Check(const QByteArray &old, const QString &reason,
                                         const std::function<void()> &arm,
                                         const std::function<void()> &disarm)
{
    const QString path = Home->Settings_Path();
    Write_File(path, old);
    {
        TNorvale dialog;
        NORVALE_COMPARE_INPUTS(Input_Texts(dialog), Old_Shown);
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
        Type_Into(Edit_At(dialog, "Nominal_Length_Edit"), "300");
        arm();
        const int code = Exit_Code_Of_Close(dialog);
        disarm();
        QCOMPARE(code, 0);
        QVERIFY(!dialog.isVisible());
    }

    // Said once, naming the file once and the system's reason, with one
    // full stop.
    const QStringList messages = Messages->Take();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first(), QString("Your entries could not be saved in %1: %2.\n\n"
                                       "The file still holds what was saved before.")
                                   .arg(QDir::toNativeSeparators(path), reason));
    QCOMPARE(Contents(path), old);
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});

    // The next start finds the old values, and can save again.
    TNorvale next;
    NORVALE_COMPARE_INPUTS(Input_Texts(next), Old_Shown);
    QVERIFY(Show_Active(next));
    Type_Into(Edit_At(next, "Part_Temp_Edit"), "25.5");
    next.close();
    QVERIFY(Messages->Take().isEmpty());
    QCOMPARE(Settings_Value(path, "Part_Temp"), QString("25.5"));
    QCOMPARE(Settings_Value(path, "Nominal_Length"), QString("250"));
    Fresh_Settings saved(path);
    QCOMPARE(saved->value("Window/Geometry").toStringList(), (QStringList{"1", "2", "3"}));
}

void Test_Save_Failures::Failing_Calls_data()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("padding");
    // Bytes let through before writes start to fail, counted from the
    // first write of the save, which is the new file's.
    QTest::addColumn<int>("pass");
    // What the message gives as the reason.
    QTest::addColumn<QString>("reason");

    const int large = 6000;
    const int large_size = Old_File(large).size();
    const int small_size = Old_File(0).size();
    for (const int error : {ENOSPC, EIO}) {
        const char *name = error == ENOSPC ? "ENOSPC" : "EIO";
        QTest::addRow("write, %s", name)
            << QByteArray("write") << error << large << 0 << qt_error_string(error);
        QTest::addRow("write cut at 4096, %s", name)
            << QByteArray("write") << error << large << 4096 << qt_error_string(error);
        // The entries make the new file a little longer than the old one:
        // all but its last bytes written.
        QTest::addRow("last bytes, %s", name)
            << QByteArray("write") << error << 0 << small_size << qt_error_string(error);
        QTest::addRow("last bytes of a file of two blocks, %s", name)
            << QByteArray("write") << error << large << large_size << qt_error_string(error);
        QTest::addRow("fsync, %s", name)
            << QByteArray("fsync") << error << 0 << 0 << qt_error_string(error);
        QTest::addRow("rename, %s", name)
            << QByteArray("rename") << error << large << 0 << qt_error_string(error);
        // The old file's read, the new file's making, its permissions and
        // its read back.
        QTest::addRow("read, %s", name)
            << QByteArray("read") << error << large << 0 << qt_error_string(error);
        QTest::addRow("create, %s", name)
            << QByteArray("create") << error << 0 << 0 << qt_error_string(error);
        QTest::addRow("fchmod, %s", name) << QByteArray("fchmod") << error << 0 << 0
                                          << QString("Its permissions could not be kept");
        QTest::addRow("pread, %s", name)
            << QByteArray("pread") << error << large << 0 << qt_error_string(error);
        // The new file's close, before its rename.
        QTest::addRow("close, %s", name)
            << QByteArray("close") << error << 0 << 0 << qt_error_string(error);
    }
    // A write that takes nothing and sets no error: the disk is full.
    QTest::newRow("a write taking nothing")
        << QByteArray("write_short") << EIO << large << 0 << qt_error_string(ENOSPC);
}

void Test_Save_Failures::Failing_Calls()
{
    QFETCH(QByteArray, operation);
    QFETCH(int, error);
    QFETCH(int, padding);
    QFETCH(int, pass);
    QFETCH(QString, reason);

    const Fail_Function fail = Fail_Shim();
    QVERIFY2(fail, Shim_Missing);
    const QByteArray folder = QFile::encodeName(Home->Settings_Folder() + "/");
    Close_And_Check(
        Old_File(padding), reason,
        [&] {
            fail(operation.constData(), error, folder.constData(), pass);
        },
        [&] {
            fail("", 0, "", 0);
        });
}

void Test_Save_Failures::Full_Disk_data()
{
    QTest::addColumn<int>("free_blocks");
    QTest::addColumn<int>("padding");
    // A save needs room for the new file alone, beside the old one.
    QTest::addColumn<bool>("fits");
    QTest::newRow("no free block") << 0 << 0 << false;
    QTest::newRow("one free block, new file of one") << 1 << 0 << true;
    QTest::newRow("one free block, old file of two") << 1 << 6000 << false;
    QTest::newRow("two free blocks, old file of two") << 2 << 6000 << true;
}

void Test_Save_Failures::Full_Disk()
{
    QFETCH(int, free_blocks);
    QFETCH(int, padding);
    QFETCH(bool, fits);
    if (qEnvironmentVariableIsEmpty("NORVALE_SMALL_DISK"))
        QSKIP("needs a tiny disk of its own: run through in-small-disk.sh (ctest does)");

    const QString filler_path = Home->Path() + "/filler";
    QFile filler(filler_path);
    const auto fill = [&] {
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        filler.resize(filler.size() / 4096 * 4096 - qint64(free_blocks) * 4096);
    };
    if (fits) {
        const QString path = Home->Settings_Path();
        Write_File(path, Old_File(padding));
        {
            TNorvale dialog;
            QVERIFY(Show_Active(dialog));
            Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
            fill();
            QCOMPARE(Exit_Code_Of_Close(dialog), 0);
            filler.remove();
        }
        QCOMPARE(Messages->Take(), QStringList());
        QCOMPARE(Settings_Value(path, "Part_Temp"), QString("25.5"));
        QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
        return;
    }
    Close_And_Check(Old_File(padding), qt_error_string(ENOSPC), fill, [&] {
        filler.remove();
    });
}

void Test_Save_Failures::Read_Only_Folder()
{
    const QString folder = Home->Settings_Folder();
    std::function<void()> arm;
    std::function<void()> disarm;
    QString reason;
    if (::geteuid() != 0) {
        arm = [folder] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        };
        disarm = [folder] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        };
        reason = qt_error_string(EACCES);
    } else if (!qEnvironmentVariableIsEmpty("NORVALE_SMALL_DISK")) {
        // Permissions do not hold root back; a read-only mount does.
        arm = [folder] {
            QCOMPARE(QProcess::execute("mount", {"--bind", folder, folder}), 0);
            QCOMPARE(QProcess::execute("mount", {"-o", "remount,bind,ro", folder}), 0);
        };
        disarm = [folder] {
            QCOMPARE(QProcess::execute("umount", {folder}), 0);
        };
        reason = qt_error_string(EROFS);
    } else {
        QSKIP("root ignores permissions: runs in a mount namespace through in-small-disk.sh");
    }
    Close_And_Check(Old_File(0), reason, arm, disarm);
}

void Test_Save_Failures::Cut_Anywhere()
{
    // Wherever the disk fills up during a save, byte after byte through the
    // copy, Qt's save and the final write: afterwards the file is either the
    // old one, byte for byte, with the failure said, or holds exactly what
    // was entered. Never a value cut short ("Units_Metric=t", "Part_Temp=2").
    const Fail_Function fail = Fail_Shim();
    QVERIFY2(fail, Shim_Missing);
    const QByteArray old("[General]\nAxis_CTE=12\nAxis_Temp=21\nNominal_Length=250\n"
                         "Part_CTE=13\nPart_Temp=19\nUnits_Metric=true\n");
    const QString path = Home->Settings_Path();
    const QByteArray folder = QFile::encodeName(Home->Settings_Folder() + "/");
    int kept = 0;
    int saved = 0;
    for (long pass = 0; pass < 3 * old.size() + 600; ++pass) {
        Write_File(path, old);
        {
            TNorvale dialog;
            QVERIFY(Show_Active(dialog));
            Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
            fail("write", ENOSPC, folder.constData(), pass);
            const int code = Exit_Code_Of_Close(dialog);
            fail("", 0, "", 0);
            QCOMPARE(code, 0);
        }
        const QStringList messages = Messages->Take();
        const QString at = QString("cut after %1 bytes").arg(pass);
        if (Contents(path) == old) {
            QVERIFY2(messages.size() == 1, qPrintable(at));
            ++kept;
        } else {
            QVERIFY2(messages.isEmpty(), qPrintable(at + ": " + messages.join(' ')));
            Fresh_Settings settings(path);
            QVERIFY2(settings->status() == QSettings::NoError, qPrintable(at));
            QCOMPARE(settings->value("Part_Temp").toString(), QString("25.5"));
            QCOMPARE(settings->value("Units_Metric").toString(), QString("true"));
            QCOMPARE(settings->value("Nominal_Length").toString(), QString("250"));
            QCOMPARE(settings->value("Axis_CTE").toString(), QString("12"));
            ++saved;
        }
        QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
    }
    // Both came about: the failures, and at the end the saves that fit.
    QVERIFY(kept > 0);
    QVERIFY(saved > 0);
}

void Test_Save_Failures::Syncs()
{
    // A save syncs what lets it survive a power cut, and nothing more of
    // its own: the new file's data once, after its last write and before
    // it is renamed over the old file, then the folder, which makes the
    // rename itself last. The old file is neither written nor synced.
    Recorder recorder;
    QVERIFY2(recorder.Start && recorder.Events, Shim_Missing);
    const QString path = Home->Settings_Path();
    const QString folder = Home->Settings_Folder();
    Write_File(path, Old_File(0));
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
        recorder.Start(QFile::encodeName(folder).constData());
        QCOMPARE(Exit_Code_Of_Close(dialog), 0);
    }
    const QVector<QStringList> events = recorder.Take();
    QCOMPARE(Settings_Value(path, "Part_Temp"), QString("25.5"));

    int replaced_at = -1;
    for (int at = 0; at < events.size(); ++at)
        if (events[at].value(0) == "rename" && events[at].value(2) == path)
            replaced_at = at;
    QVERIFY2(replaced_at >= 0, "no rename over the settings file");
    const QString new_file = events[replaced_at].value(1);
    int last_write = -1;
    QVector<int> new_file_syncs;
    QVector<int> folder_syncs;
    for (int at = 0; at < events.size(); ++at) {
        const QStringList &event = events[at];
        QVERIFY2(event.value(1) != path || event.value(0) == "rename", qPrintable(event.join(' ')));
        if (event.value(0) == "write" && event.value(1) == new_file)
            last_write = at;
        if (event.value(0) == "sync" && event.value(1) == new_file)
            new_file_syncs.append(at);
        if (event.value(0) == "sync" && event.value(1) == folder)
            folder_syncs.append(at);
    }
    const QString record = events.isEmpty() ? QString() : [&] {
        QStringList lines;
        for (const QStringList &event : events)
            lines.append(event.join(' '));
        return lines.join('\n');
    }();
    QVERIFY2(new_file_syncs.size() == 1, qPrintable(record));
    QVERIFY2(last_write < new_file_syncs.first() && new_file_syncs.first() < replaced_at,
             qPrintable(record));
    QVERIFY2(folder_syncs.size() == 1 && folder_syncs.first() > replaced_at, qPrintable(record));
}

void Test_Save_Failures::Folder_Sync_Fails()
{
    // The new file is in place, but the rename may not survive a power cut:
    // said once, with the reason.
    const Fail_Function fail = Fail_Shim();
    QVERIFY2(fail, Shim_Missing);
    const QString path = Home->Settings_Path();
    Write_File(path, Old_File(0));
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Into(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
        fail("fsync_folder", EIO, QFile::encodeName(Home->Settings_Folder()).constData(), 0);
        const int code = Exit_Code_Of_Close(dialog);
        fail("", 0, "", 0);
        QCOMPARE(code, 0);
    }
    const QStringList messages = Messages->Take();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(qt_error_string(EIO)), qPrintable(messages.first()));
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
}

void Test_Save_Failures::Note_Whole_Or_Absent_data()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<int>("pass");
    QTest::newRow("no write") << QByteArray("write") << 0;
    QTest::newRow("write cut short") << QByteArray("write") << 10;
    QTest::newRow("all but the last byte") << QByteArray("write") << 56;
    QTest::newRow("not read back") << QByteArray("read") << 0;
    QTest::newRow("not put in place") << QByteArray("rename") << 0;
}

void Test_Save_Failures::Note_Whole_Or_Absent()
{
    // The note kept for the next start, when the disk is full: either all
    // of it is there, or nothing is, never an empty or cut note that the
    // next start would take for nothing to say.
    QFETCH(QByteArray, operation);
    QFETCH(int, pass);
    const Fail_Function fail = Fail_Shim();
    QVERIFY2(fail, Shim_Missing);
    const QString folder = Home->Settings_Folder();
    QVERIFY(QDir().mkpath(folder));
    const QString text = "Your entries could not be saved: No space left on device.";
    fail(operation.constData(), ENOSPC, QFile::encodeName(folder + "/").constData(), pass);
    const bool kept = Keep_Pending_Message(folder, text);
    fail("", 0, "", 0);
    QVERIFY(!kept);
    QCOMPARE(Folder_Entries(folder), QStringList());
    QVERIFY(Keep_Pending_Message(folder, text));
    QCOMPARE(Take_Pending_Message(folder), text);
}

void Test_Save_Failures::Empty_Note_Not_Kept()
{
    // A note with nothing to say is not kept: the next start would show an
    // empty message.
    const QString folder = Home->Settings_Folder();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!Keep_Pending_Message(folder, QString()));
    QCOMPARE(Folder_Entries(folder), QStringList());
}

void Test_Save_Failures::Slow_Disk()
{
    // With every call on the settings folder taking 20 ms, as on a network
    // share, the saves that each commit asks for never hold up typing: the
    // window's thread makes none of their calls. A close with an entry
    // makes only its own save's calls, the entry saved: a save still going
    // on stops where it can for the close's own. The times are said, and
    // held only to bounds that a loaded machine keeps too.
    using Slow_Function = void (*)(const char *, long);
    using Slowed_Function = long (*)();
    const auto slow = Shim<Slow_Function>("norvale_slow");
    const auto slowed = Shim<Slowed_Function>("norvale_slowed");
    const auto slowed_here = Shim<Slowed_Function>("norvale_slowed_on_slowing_thread");
    QVERIFY2(slow && slowed && slowed_here, Shim_Missing);
    const QString path = Home->Settings_Path();
    Write_File(path, Old_File(0));
    const QByteArray folder = QFile::encodeName(Home->Settings_Folder());
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QLineEdit *edit = Edit_At(dialog, "Axis_Temp_Edit");
    // Before the first save, which nothing has asked for yet.
    const long slowed_before = slowed();
    slow(folder.constData(), 20000);
    const long here_before = slowed_here();
    // Each step: a new entry typed and committed, then what the event loop
    // has to do (the saves it starts). The longest step is the longest
    // any key can have waited.
    QElapsedTimer run;
    run.start();
    qint64 longest_ms = 0;
    int entries = 0;
    while (run.elapsed() < 3000) {
        QElapsedTimer step;
        step.start();
        Type_Into(edit, QString::number(21 + entries % 9) + ".5");
        QCoreApplication::processEvents();
        longest_ms = std::max(longest_ms, step.elapsed());
        ++entries;
    }
    // Saves went on meanwhile, each a few dozen slowed calls, none of them
    // on the window's thread.
    const long slowed_calls = slowed() - slowed_before;
    QVERIFY2(slowed_calls >= 40, qPrintable(QString::number(slowed_calls)));
    QCOMPARE(slowed_here() - here_before, 0L);
    QVERIFY2(longest_ms < 1000, qPrintable(QString("%1 ms").arg(longest_ms)));

    Type_Without_Commit(edit, "23.5");
    const long before_close = slowed();
    QElapsedTimer closing;
    closing.start();
    dialog.close();
    const qint64 close_ms = closing.elapsed();
    const long close_calls = slowed() - before_close;
    slow("", 0);
    qInfo("longest step %lld ms, close %lld ms with %ld slowed calls, slowed calls %ld", longest_ms,
          close_ms, close_calls, slowed_calls);
    QVERIFY2(close_calls <= Close_Calls_At_Most, qPrintable(QString::number(close_calls)));
    QVERIFY2(close_ms < 5000, qPrintable(QString("%1 ms").arg(close_ms)));
    QCOMPARE(Settings_Value(path, "Axis_Temp"), QString("23.5"));
    // A save the close stopped left nothing behind.
    QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
}

void Test_Save_Failures::Commit_During_A_Save_Follows_It()
{
    // A commit made while a slow save is going on is saved after it, by a
    // save of its own, without a close or another commit.
    using Slow_Function = void (*)(const char *, long);
    using Slowed_Function = long (*)();
    const auto slow = Shim<Slow_Function>("norvale_slow");
    const auto slowed = Shim<Slowed_Function>("norvale_slowed");
    QVERIFY2(slow && slowed, Shim_Missing);
    const QString path = Home->Settings_Path();
    Write_File(path, Old_File(0));
    const QByteArray folder = QFile::encodeName(Home->Settings_Folder());
    auto dialog = std::make_unique<TNorvale>();
    QVERIFY(Show_Active(*dialog));
    // A tenth of a second for each call: a save takes seconds.
    const long before = slowed();
    slow(folder.constData(), 100000);
    Type_Into(Edit_At(*dialog, "Axis_Temp_Edit"), "21.5");
    // The save has begun.
    QTRY_VERIFY_WITH_TIMEOUT(slowed() > before, 10000);
    Type_Into(Edit_At(*dialog, "Part_Temp_Edit"), "25.5");
    QTRY_COMPARE_WITH_TIMEOUT(Settings_Value(path, "Part_Temp"), QString("25.5"), 30000);
    slow("", 0);
    QCOMPARE(Settings_Value(path, "Axis_Temp"), QString("21.5"));
    // Gone without its close, as after kill -9.
    dialog->hide();
    dialog.reset();
    QCOMPARE(Settings_Value(path, "Part_Temp"), QString("25.5"));
}

void Test_Save_Failures::Lock_Waited_In_Few_Attempts()
{
    // A close while another program holds the lock for a second waits for
    // it, trying again at growing pauses: a few attempts, not one every
    // few milliseconds; then it saves.
    using Count_Function = long (*)();
    const auto flocks = Shim<Count_Function>("norvale_flocks");
    QVERIFY2(flocks, Shim_Missing);
    const QString path = Home->Settings_Path();
    Write_File(path, Old_File(0));
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    Type_Without_Commit(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
    if (!Hold_Lock(path + ".lock", 1000))
        QSKIP("no other process can hold the lock here");
    const long before = flocks();
    QElapsedTimer closing;
    closing.start();
    dialog.close();
    const qint64 waited = closing.elapsed();
    const long attempts = flocks() - before;
    Wait_For_Holder();
    QCOMPARE(Settings_Value(path, "Part_Temp"), QString("25.5"));
    QVERIFY2(waited >= 500, qPrintable(QString("%1 ms").arg(waited)));
    QVERIFY2(attempts >= 2 && attempts <= 20,
             qPrintable(QString("%1 attempts in %2 ms").arg(attempts).arg(waited)));
}

void Test_Save_Failures::Lock_Attempts_data()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<QString>("reason");

    QTest::newRow("taken") << QByteArray() << false << QString();
    // Taken on the file made anew, not on the one removed.
    QTest::newRow("lock file removed before its lock")
        << QByteArray("flock_replace") << false << QString();
    // A real error, not a busy lock: said at once, not after the longest wait.
    QTest::newRow("flock fails, ENOLCK") << QByteArray("flock") << false << qt_error_string(ENOLCK);
    QTest::newRow("lock file a FIFO")
        << QByteArray() << true << QString("The lock file settings.ini.lock is not a regular file");
}

void Test_Save_Failures::Lock_Attempts()
{
    // However an attempt at the lock ends, the save says why or saves, at
    // once, and leaves no descriptor open.
    QFETCH(QByteArray, operation);
    QFETCH(bool, fifo);
    QFETCH(QString, reason);
    const Fail_Function fail = Fail_Shim();
    QVERIFY2(fail, Shim_Missing);
    const QString path = Home->Settings_Path();
    Write_File(path, Old_File(0));
    if (fifo && !Make_Fifo(path + ".lock"))
        QSKIP("no FIFOs here");
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    Type_Without_Commit(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
    const QByteArray lock = QFile::encodeName(path + ".lock");
    const int before = Open_Descriptors();
    if (!operation.isEmpty())
        fail(operation.constData(), ENOLCK, lock.constData(), 0);
    QElapsedTimer closing;
    closing.start();
    dialog.close();
    const qint64 close_ms = closing.elapsed();
    fail("", 0, "", 0);
    QCOMPARE(Open_Descriptors(), before);
    // Not the lock's whole wait of 2 seconds, with room for a loaded machine.
    QVERIFY2(close_ms < 1500, qPrintable(QString("%1 ms").arg(close_ms)));
    const QStringList messages = Messages->Take();
    if (reason.isEmpty()) {
        QCOMPARE(messages, QStringList());
        QCOMPARE(Settings_Value(path, "Part_Temp"), QString("25.5"));
        QCOMPARE(Folder_Entries(Home->Settings_Folder()), QStringList{"settings.ini"});
    } else {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(": " + reason + "."), qPrintable(messages.first()));
        QCOMPARE(Contents(path), Old_File(0));
    }
}

void Test_Save_Failures::Lock_Files_Replaced_In_Turn()
{
    // Windows saving in turn, each making the lock file anew and removing
    // it as it lets go, for longer than the longest wait for one holder:
    // the queue moves on, so the save waits for it and then saves.
    const Fail_Function fail = Fail_Shim();
    QVERIFY2(fail, Shim_Missing);
    const QString path = Home->Settings_Path();
    Write_File(path, Old_File(0));
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    Type_Without_Commit(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
    const QByteArray lock = QFile::encodeName(path + ".lock");
    // At the longest pause between attempts, 40 of them take over 3 s.
    fail("flock_replace", ENOLCK, lock.constData(), 40);
    QElapsedTimer closing;
    closing.start();
    dialog.close();
    const qint64 close_ms = closing.elapsed();
    fail("", 0, "", 0);
    QVERIFY2(close_ms >= 2000, qPrintable(QString("%1 ms").arg(close_ms)));
    QCOMPARE(Messages->Take(), QStringList());
    QCOMPARE(Settings_Value(path, "Part_Temp"), QString("25.5"));
}

void Test_Save_Failures::Group_Kept_Without_Owner_Change()
{
    // A file of another group, saved by one who may not give files away:
    // the new file still has the old one's group, and the saver's owner.
    if (!Running_As_Administrator())
        QSKIP("only root gives a file another group here");
    const Fail_Function fail = Fail_Shim();
    QVERIFY2(fail, Shim_Missing);
    const QString path = Home->Settings_Path();
    Write_File(path, Old_File(0));
    QVERIFY(Set_Owner(path, 0, 65534));
    {
        TNorvale dialog;
        QVERIFY(Show_Active(dialog));
        Type_Without_Commit(Edit_At(dialog, "Part_Temp_Edit"), "25.5");
        const QByteArray folder = QFile::encodeName(Home->Settings_Folder() + "/");
        fail("fchown", EPERM, folder.constData(), 0);
        dialog.close();
        fail("", 0, "", 0);
    }
    QCOMPARE(Messages->Take(), QStringList());
    QCOMPARE(Settings_Value(path, "Part_Temp"), QString("25.5"));
    QCOMPARE(QFileInfo(path).ownerId(), 0u);
    QCOMPARE(QFileInfo(path).groupId(), 65534u);
}

void Test_Save_Failures::Names_Taken_data()
{
    // How many of the new file's names tried are taken, as leftovers of
    // earlier saves would take them.
    QTest::addColumn<int>("taken");
    QTest::addColumn<bool>("saved");
    QTest::newRow("the first") << 1 << true;
    QTest::newRow("all but the last tried") << 99 << true;
    QTest::newRow("every one tried") << 100 << false;
}

void Test_Save_Failures::Names_Taken()
{
    QFETCH(int, taken);
    QFETCH(bool, saved);
    const Fail_Function fail = Fail_Shim();
    QVERIFY2(fail, Shim_Missing);
    const QByteArray folder = QFile::encodeName(Home->Settings_Folder() + "/");
    const auto arm = [&] {
        fail("create", EEXIST, folder.constData(), taken);
    };
    const auto disarm = [&] {
        fail("", 0, "", 0);
    };
    if (saved)
        Close_And_Check_Saved(Old_File(0), arm, disarm);
    else
        Close_And_Check(Old_File(0), qt_error_string(EEXIST), arm, disarm);
}

void Test_Save_Failures::Short_Calls_data()
{
    QTest::addColumn<QByteArray>("operation");
    // The most bytes each call takes.
    QTest::addColumn<int>("piece");
    for (const char *operation : {"write_short", "read_short"})
        for (const int piece : {1, 1000})
            QTest::addRow("%s, %d", operation, piece) << QByteArray(operation) << piece;
}

void Test_Save_Failures::Short_Calls()
{
    // Writes and reads that each take only part of what they were asked,
    // as a network file system's may: the save takes as many as it needs.
    QFETCH(QByteArray, operation);
    QFETCH(int, piece);
    const Fail_Function fail = Fail_Shim();
    QVERIFY2(fail, Shim_Missing);
    const QByteArray folder = QFile::encodeName(Home->Settings_Folder() + "/");
    Close_And_Check_Saved(
        Old_File(6000),
        [&] {
            fail(operation.constData(), EIO, folder.constData(), piece);
        },
        [&] {
            fail("", 0, "", 0);
        });
}

NORVALE_TEST_MAIN(Test_Save_Failures)
#include "tst_savefailures.moc"
