// The settings file's text as a save changes it: this program's keys in the
// General section, every other byte as it was, read by QSettings as meant.
#include "testsupport.h"

#include "settingstext.h"

#include <QFile>
#include <QSettings>

namespace {

// Both of this program's kinds of value.
const QVariantMap Entered{{"Part_Temp", 25.5}, {"Units_Metric", false}};
const QVariantMap Defaults{
    {"Axis_Temp", 20.0}, {"Nominal_Length", 1000.0}, {"Part_Temp", 20.0}, {"Units_Metric", true}};

// The line break QSettings writes in a file it makes, which a file with
// no line break of its own gets too.
QByteArray Qt_Line_Break()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("qt.ini");
    {
        QSettings qt(path, QSettings::IniFormat);
        qt.setValue("Key", 1);
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("\r\n") ? "\r\n" : "\n";
}

} // namespace

class Test_Settings_Text : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    void Merged_data();
    void Merged();
    void Read_As_Qt_Reads_data();
    void Read_As_Qt_Reads();
    void Line_Break_Of_The_Text_Alone();
    void Value_Text_data();
    void Value_Text();
};

void Test_Settings_Text::Merged_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("merged");

    const QByteArray native = Qt_Line_Break();
    QTest::newRow("no file") << QByteArray()
                             << QByteArray("[General]\nAxis_Temp=20\nNominal_Length=1000\n"
                                           "Part_Temp=25.5\nUnits_Metric=false\n")
                                    .replace("\n", native);
    QTest::newRow("changed keys in place, unchanged ones as found")
        << QByteArray("[General]\nUnits_Metric=yes\nAxis_Temp=20.000\nPart_Temp=19\n"
                      "Nominal_Length=250\n")
        << QByteArray("[General]\nUnits_Metric=false\nAxis_Temp=20.000\nPart_Temp=25.5\n"
                      "Nominal_Length=250\n");
    QTest::newRow("other programs' text, comments and blank lines, byte for byte")
        << QByteArray("; written by the lab's set-up\n[General]\nRoom=Pr\xc3\xbc"
                      "fraum 3 \xe2\x80\x93 S\xc3\xbc"
                      "d\nPart_Temp = 19 ; before\n\n\n[Window]\nGeometry=@ByteArray(\\x1)\n"
                      "Name=\"a; b\"\n")
        << QByteArray("; written by the lab's set-up\n[General]\nAxis_Temp=20\n"
                      "Nominal_Length=1000\nUnits_Metric=false\nRoom=Pr\xc3\xbc"
                      "fraum 3 \xe2\x80\x93 S\xc3\xbc"
                      "d\nPart_Temp=25.5\n\n\n[Window]\nGeometry=@ByteArray(\\x1)\n"
                      "Name=\"a; b\"\n");
    QTest::newRow("CRLF, and no line break at the end")
        << QByteArray("[General]\r\nPart_Temp=19\r\nAxis_Temp=21\r\n[Other]\r\nKey=1")
        << QByteArray("[General]\r\nNominal_Length=1000\r\nUnits_Metric=false\r\n"
                      "Part_Temp=25.5\r\nAxis_Temp=21\r\n[Other]\r\nKey=1");
    QTest::newRow("keys before any header are the General section")
        << QByteArray("Axis_Temp=21\nUnits_Metric=true\n[Other]\nPart_Temp=1\n")
        << QByteArray("Nominal_Length=1000\nPart_Temp=25.5\nAxis_Temp=21\n"
                      "Units_Metric=false\n[Other]\nPart_Temp=1\n");
    QTest::newRow("only other sections: a General section before them")
        << QByteArray("[Other]\nPart_Temp=1\n")
        << QByteArray("[General]\nAxis_Temp=20\nNominal_Length=1000\nPart_Temp=25.5\n"
                      "Units_Metric=false\n\n[Other]\nPart_Temp=1\n");
    QTest::newRow("every line of a key written twice")
        << QByteArray("[General]\nPart_Temp=1\nAxis_Temp=21\nNominal_Length=5\n"
                      "Units_Metric=true\n[general]\nPart_Temp=2\n")
        << QByteArray("[General]\nPart_Temp=25.5\nAxis_Temp=21\nNominal_Length=5\n"
                      "Units_Metric=false\n[general]\nPart_Temp=25.5\n");
    QTest::newRow("a quoted value over lines is one line")
        << QByteArray("[General]\nAxis_Temp=21\nNominal_Length=5\nUnits_Metric=true\n"
                      "Note=\"two\nPart_Temp=1\"\nPart_Temp=19\n")
        << QByteArray("[General]\nAxis_Temp=21\nNominal_Length=5\nUnits_Metric=false\n"
                      "Note=\"two\nPart_Temp=1\"\nPart_Temp=25.5\n");
    QTest::newRow("a backslash carries a line over the next")
        << QByteArray("[General]\nAxis_Temp=21\nNominal_Length=5\nUnits_Metric=true\n"
                      "Note=two\\\nPart_Temp=1\nPart_Temp=19\n")
        << QByteArray("[General]\nAxis_Temp=21\nNominal_Length=5\nUnits_Metric=false\n"
                      "Note=two\\\nPart_Temp=1\nPart_Temp=25.5\n");
    QTest::newRow("UTF-8 mark kept, and a header without a line break")
        << QByteArray("\xef\xbb\xbf[General]")
        << QByteArray("\xef\xbb\xbf[General]\nAxis_Temp=20\nNominal_Length=1000\n"
                      "Part_Temp=25.5\nUnits_Metric=false\n")
               .replace("\n", native);
    // Each line end alone, and each character that makes a line read on
    // past its break, as the text's first byte and as a line's.
    QTest::newRow("lone CR line ends, the first line blank")
        << QByteArray("\r[General]\rPart_Temp=19\rAxis_Temp=21\r")
        << QByteArray("\r[General]\rNominal_Length=1000\rUnits_Metric=false\rPart_Temp=25.5\r"
                      "Axis_Temp=21\r");
    QTest::newRow("a blank first line before keys without a header")
        << QByteArray("\nPart_Temp=19\n")
        << QByteArray("Axis_Temp=20\nNominal_Length=1000\nUnits_Metric=false\n\nPart_Temp=25.5\n");
    QTest::newRow("a backslash as the first byte carries it over the next")
        << QByteArray("\\\nPart_Temp=1\n[General]\nPart_Temp=19\n")
        << QByteArray("\\\nPart_Temp=1\n[General]\nAxis_Temp=20\nNominal_Length=1000\n"
                      "Units_Metric=false\nPart_Temp=25.5\n");
    QTest::newRow("a quote as the first byte holds it over lines")
        << QByteArray("\"A\nPart_Temp=1\"=2\n[General]\nPart_Temp=19\n")
        << QByteArray("\"A\nPart_Temp=1\"=2\n[General]\nAxis_Temp=20\nNominal_Length=1000\n"
                      "Units_Metric=false\nPart_Temp=25.5\n");
    QTest::newRow("a backslash before CRLF carries the line over both")
        << QByteArray("[General]\r\nNote=a\\\r\nPart_Temp=1\r\nPart_Temp=19\r\n")
        << QByteArray("[General]\r\nAxis_Temp=20\r\nNominal_Length=1000\r\nUnits_Metric=false\r\n"
                      "Note=a\\\r\nPart_Temp=1\r\nPart_Temp=25.5\r\n");
    QTest::newRow("a quoted value over a lone CR")
        << QByteArray("[General]\rNote=\"a\rPart_Temp=1\"\rPart_Temp=19\r")
        << QByteArray("[General]\rAxis_Temp=20\rNominal_Length=1000\rUnits_Metric=false\r"
                      "Note=\"a\rPart_Temp=1\"\rPart_Temp=25.5\r");
    QTest::newRow("a quote in a comment holds nothing over")
        << QByteArray("[General]\nAxis_Temp=21 ; \"21\nPart_Temp=19\n")
        << QByteArray("[General]\nNominal_Length=1000\nUnits_Metric=false\nAxis_Temp=21 ; \"21\n"
                      "Part_Temp=25.5\n");
    QTest::newRow("a quote in a comment, lone CRs")
        << QByteArray("[General]\rAxis_Temp=21 ; \"21\rPart_Temp=19\r")
        << QByteArray("[General]\rNominal_Length=1000\rUnits_Metric=false\rAxis_Temp=21 ; \"21\r"
                      "Part_Temp=25.5\r");
    QTest::newRow("a semicolon in quotes begins no comment")
        << QByteArray("[General]\nNote=\"a;\nPart_Temp=1\"\nPart_Temp=19\n")
        << QByteArray("[General]\nAxis_Temp=20\nNominal_Length=1000\nUnits_Metric=false\n"
                      "Note=\"a;\nPart_Temp=1\"\nPart_Temp=25.5\n");
    QTest::newRow("a header never closed")
        << QByteArray("[Other]\nAxis_Temp=21\n[General\nPart_Temp=19\n")
        << QByteArray("[Other]\nAxis_Temp=21\n[General\nAxis_Temp=20\nNominal_Length=1000\n"
                      "Units_Metric=false\nPart_Temp=25.5\n");
    QTest::newRow("a backslash ending the text")
        << QByteArray("[General]\nPart_Temp=19\\")
        << QByteArray("[General]\nAxis_Temp=20\nNominal_Length=1000\nUnits_Metric=false\n"
                      "Part_Temp=25.5");
    QTest::newRow("a comment alone: a General section before it")
        << QByteArray("; set up by the lab\n")
        << QByteArray("[General]\nAxis_Temp=20\nNominal_Length=1000\nPart_Temp=25.5\n"
                      "Units_Metric=false\n\n; set up by the lab\n");
    QTest::newRow("blanks around names, values and a header's name")
        << QByteArray("  [ General ]\t\n\tPart_Temp \t= 19\t\n")
        << QByteArray("  [ General ]\t\nAxis_Temp=20\nNominal_Length=1000\nUnits_Metric=false\n"
                      "Part_Temp=25.5\n");
    // QSettings takes a header only where spaces or tabs alone stand
    // before its bracket; inside the brackets any blank goes.
    QTest::newRow("a vertical tab or form feed before a bracket: no header")
        << QByteArray("[Other]\nA=1\n\v[General]\nPart_Temp=19\n\f[General]\nAxis_Temp=21\n")
        << QByteArray("[General]\nAxis_Temp=20\nNominal_Length=1000\nPart_Temp=25.5\n"
                      "Units_Metric=false\n\n[Other]\nA=1\n\v[General]\nPart_Temp=19\n"
                      "\f[General]\nAxis_Temp=21\n");
    QTest::newRow("a vertical tab and a form feed around a header's name")
        << QByteArray("[\vGeneral\f]\nPart_Temp=19\n")
        << QByteArray("[\vGeneral\f]\nAxis_Temp=20\nNominal_Length=1000\nUnits_Metric=false\n"
                      "Part_Temp=25.5\n");
    QTest::newRow("another section of seven letters")
        << QByteArray("[Generic]\nPart_Temp=1\n[General]\nPart_Temp=19\n")
        << QByteArray("[Generic]\nPart_Temp=1\n[General]\nAxis_Temp=20\nNominal_Length=1000\n"
                      "Units_Metric=false\nPart_Temp=25.5\n");
    QTest::newRow("CRLF as the first line break, at the text's start")
        << QByteArray("\r\n[General]\r\nPart_Temp=19\r\n")
        << QByteArray("\r\n[General]\r\nAxis_Temp=20\r\nNominal_Length=1000\r\n"
                      "Units_Metric=false\r\nPart_Temp=25.5\r\n");
    QTest::newRow("LF first at the text's start, a lone CR after it")
        << QByteArray("\nAxis_Temp=21\r; note\n")
        << QByteArray("Nominal_Length=1000\nPart_Temp=25.5\nUnits_Metric=false\n\n"
                      "Axis_Temp=21\r; note\n");
    QTest::newRow("a backslash before another character")
        << QByteArray("[General]\nNote=a\\x\nPart_Temp=19\n")
        << QByteArray("[General]\nAxis_Temp=20\nNominal_Length=1000\nUnits_Metric=false\n"
                      "Note=a\\x\nPart_Temp=25.5\n");
    QTest::newRow("a backslash carries a line over an empty one only")
        << QByteArray("[General]\nNote=a\\\n\nPart_Temp=19\n")
        << QByteArray("[General]\nAxis_Temp=20\nNominal_Length=1000\nUnits_Metric=false\n"
                      "Note=a\\\n\nPart_Temp=25.5\n");
    QTest::newRow("a comment as the first byte, holding a quote")
        << QByteArray("; \"quoted\nPart_Temp=19\n")
        << QByteArray("Axis_Temp=20\nNominal_Length=1000\nUnits_Metric=false\n; \"quoted\n"
                      "Part_Temp=25.5\n");
    QTest::newRow("a changed key as the first line")
        << QByteArray("Part_Temp=19\n[Other]\nA=1\n")
        << QByteArray("Axis_Temp=20\nNominal_Length=1000\nUnits_Metric=false\nPart_Temp=25.5\n"
                      "[Other]\nA=1\n");
    QTest::newRow("an empty line before a key")
        << QByteArray("[General]\n\nPart_Temp=19\n")
        << QByteArray("[General]\nAxis_Temp=20\nNominal_Length=1000\nUnits_Metric=false\n\n"
                      "Part_Temp=25.5\n");
    QTest::newRow("a line of blanks before a key")
        << QByteArray("[General]\n   \nPart_Temp=19\n")
        << QByteArray("[General]\nAxis_Temp=20\nNominal_Length=1000\nUnits_Metric=false\n   \n"
                      "Part_Temp=25.5\n");
    // Lines longer than the few kilobytes the quick search for a line's end
    // looks through (4096 bytes), whose text past them reads like a key, in
    // texts of each line end and at the end of the text.
    const QByteArray long_note = "Note=" + QByteArray(4096 - 5, 'x') + "Part_Temp=1";
    QTest::newRow("a line longer than the quick search")
        << QByteArray("[General]\n" + long_note + "\nPart_Temp=19\n")
        << QByteArray("[General]\nAxis_Temp=20\nNominal_Length=1000\nUnits_Metric=false\n" +
                      long_note + "\nPart_Temp=25.5\n");
    QTest::newRow("a long line in a text of lone CRs")
        << QByteArray("[General]\r" + long_note + "\rPart_Temp=19\r")
        << QByteArray("[General]\rAxis_Temp=20\rNominal_Length=1000\rUnits_Metric=false\r" +
                      long_note + "\rPart_Temp=25.5\r");
    QTest::newRow("a long last line without a line break")
        << QByteArray("[General]\nPart_Temp=19\n" + long_note)
        << QByteArray("[General]\nAxis_Temp=20\nNominal_Length=1000\nUnits_Metric=false\n"
                      "Part_Temp=25.5\n" +
                      long_note);
    QTest::newRow("unreadable text: the keys go first")
        << QByteArray("[]\nA=1\n\x01\x02\"never closed\n[General\n")
        << QByteArray("[General]\nAxis_Temp=20\nNominal_Length=1000\nPart_Temp=25.5\n"
                      "Units_Metric=false\n\n[]\nA=1\n\x01\x02\"never closed\n[General\n");
}

void Test_Settings_Text::Merged()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, merged);
    QCOMPARE(Merged_Settings_Text(old, Entered, Defaults), merged);
    // And the save's own merge finds every line it wrote as meant.
    QByteArray checked;
    QVERIFY(Merge_Settings_Text(old, Entered, Defaults, checked));
    QCOMPARE(checked, merged);
}

void Test_Settings_Text::Read_As_Qt_Reads_data()
{
    Merged_data();
}

void Test_Settings_Text::Read_As_Qt_Reads()
{
    // QSettings, reading the merged text, finds the entered values, the
    // ones it found before for our other keys, and every other key as
    // before.
    QFETCH(QByteArray, old);
    const QString before_path = Home->Path() + "/before.ini";
    const QString after_path = Home->Path() + "/after.ini";
    for (const auto &[path, text] :
         {std::pair{before_path, old},
          std::pair{after_path, Merged_Settings_Text(old, Entered, Defaults)}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), qint64(text.size()));
    }
    QSettings before(before_path, QSettings::IniFormat);
    QSettings after(after_path, QSettings::IniFormat);
    for (auto it = Entered.cbegin(); it != Entered.cend(); ++it)
        QCOMPARE(after.value(it.key()).toString(), it.value().toString());
    const QStringList after_keys = after.allKeys();
    for (const QString &key : before.allKeys()) {
        if (Entered.contains(key))
            continue;
        QVERIFY2(after_keys.contains(key), qPrintable(key));
        QCOMPARE(after.value(key), before.value(key));
    }
    for (auto it = Defaults.cbegin(); it != Defaults.cend(); ++it)
        if (!Entered.contains(it.key()) && !before.contains(it.key()))
            QCOMPARE(after.value(it.key()).toString(), it.value().toString());
}

void Test_Settings_Text::Line_Break_Of_The_Text_Alone()
{
    // A text that begins with its first line feed: the byte before it in
    // memory, here a carriage return, is no part of its line break.
    const QByteArray memory("\r\nPart_Temp=19\n");
    const QByteArray text = QByteArray::fromRawData(memory.constData() + 1, memory.size() - 1);
    QCOMPARE(
        Merged_Settings_Text(text, Entered, Defaults),
        QByteArray("Axis_Temp=20\nNominal_Length=1000\nUnits_Metric=false\n\nPart_Temp=25.5\n"));
}

void Test_Settings_Text::Value_Text_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("whole number") << QVariant(20.0) << QByteArray("20");
    QTest::newRow("decimals") << QVariant(11.5) << QByteArray("11.5");
    QTest::newRow("negative") << QVariant(-99.99) << QByteArray("-99.99");
    QTest::newRow("shortest exact") << QVariant(0.1 + 0.2) << QByteArray("0.30000000000000004");
    QTest::newRow("true") << QVariant(true) << QByteArray("true");
    QTest::newRow("false") << QVariant(false) << QByteArray("false");
}

void Test_Settings_Text::Value_Text()
{
    // As QSettings writes the same value.
    QFETCH(QVariant, value);
    QFETCH(QByteArray, text);
    QCOMPARE(Settings_Value_Text(value), text);
    const QString path = Home->Path() + "/qt.ini";
    {
        QSettings qt(path, QSettings::IniFormat);
        qt.setValue("Key", value);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll().contains("Key=" + text), qPrintable(path));
}

NORVALE_TEST_MAIN(Test_Settings_Text)
#include "tst_settingstext.moc"
