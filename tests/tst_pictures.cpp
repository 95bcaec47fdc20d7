// The two compiled-in pictures and the Windows file icon made from the first.
#include "testsupport.h"

#include "tnorvale.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QResource>
#include <QtEndian>

namespace {

// Recorded in main, before the application object exists.
bool Resources_Before_Application = false;

const QString Source_Folder = QStringLiteral(NORVALE_SOURCE_DIR);

QByteArray Read_All(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

quint32 Big_Endian_32(const QByteArray &data, int offset)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(data.constData() + offset));
}

// The filter type byte in front of each row of an 8-bit RGBA PNG's pixels.
QVector<int> Row_Filters(const QByteArray &png, int width, int height)
{
    QByteArray compressed;
    for (int at = 8; at + 8 <= png.size();) {
        const int length = int(Big_Endian_32(png, at));
        if (png.mid(at + 4, 4) == "IDAT")
            compressed += png.mid(at + 8, length);
        at += 12 + length;
    }
    // qUncompress wants the inflated size in front, big-endian.
    const int stride = 1 + width * 4;
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(quint32(stride * height), reinterpret_cast<uchar *>(sized.data()));
    const QByteArray rows = qUncompress(sized + compressed);
    QVector<int> filters;
    using Size = decltype(rows.size());
    for (Size offset = 0; filters.size() < height && offset + stride <= rows.size();
         offset += stride)
        filters << int(rows.at(offset));
    return filters;
}

} // namespace

class Test_Pictures : public Fresh_Home_Test
{
    Q_OBJECT

private slots:
    void Resolve_Before_Application();
    void Pictures_data();
    void Pictures();
    void Stored_Uncompressed_data();
    void Stored_Uncompressed();
    void Twice_Size_Is_Same_Picture_data();
    void Twice_Size_Is_Same_Picture();
    void Transparent_Surround_Shows_Dialog();
    void Windows_Icon_Matches();
};

void Test_Pictures::Resolve_Before_Application()
{
    QVERIFY(Resources_Before_Application);
}

void Test_Pictures::Pictures_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("drawn"); // a point on the drawing
    QTest::newRow("icon") << ":/icons/norvale.png"
                          << "resources/icons/norvale.png" << QSize(64, 64) << QPoint(32, 50);
    QTest::newRow("background") << ":/gui/background.png"
                                << "resources/gui/background.png" << QSize(359, 504)
                                << QPoint(193, 100);
    // Drawn again at twice the size for screens scaled 2x, found by Qt's
    // @2x lookup.
    QTest::newRow("icon @2x") << ":/icons/norvale@2x.png"
                              << "resources/icons/norvale@2x.png" << QSize(128, 128)
                              << QPoint(64, 100);
    QTest::newRow("background @2x")
        << ":/gui/background@2x.png"
        << "resources/gui/background@2x.png" << QSize(718, 1008) << QPoint(386, 200);
}

void Test_Pictures::Pictures()
{
    QFETCH(QString, resource);
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QPoint, drawn);

    const QImage image(resource);
    QCOMPARE(image.size(), size);
    QVERIFY(image.hasAlphaChannel());

    // The PNG header: 8 bits per channel, RGBA (colour type 6), not interlaced.
    const QByteArray png = Read_All(Source_Folder + '/' + file);
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(Big_Endian_32(png, 16), quint32(size.width()));
    QCOMPARE(Big_Endian_32(png, 20), quint32(size.height()));
    QCOMPARE(int(png.at(24)), 8);
    QCOMPARE(int(png.at(25)), 6);
    QCOMPARE(int(png.at(28)), 0);
    // Every row unfiltered (filter type None), which decodes fastest.
    QCOMPARE(Row_Filters(png, size.width(), size.height()), QVector<int>(size.height(), 0));

    // Transparent around the drawing, opaque where something is drawn.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int right = size.width() - 1, bottom = size.height() - 1;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        QCOMPARE(qAlpha(argb.pixel(corner)), 0);
    QCOMPARE(qAlpha(argb.pixel(drawn)), 255);
    int opaque = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x)
            opaque += qAlpha(argb.pixel(x, y)) == 255;
    }
    QVERIFY(opaque > argb.width() * argb.height() / 4);
}

void Test_Pictures::Stored_Uncompressed_data()
{
    Pictures_data();
}

void Test_Pictures::Stored_Uncompressed()
{
    QFETCH(QString, resource);
    QFETCH(QString, file);

    const QResource entry(resource);
    QVERIFY(entry.isValid());
#if QT_VERSION >= QT_VERSION_CHECK(5, 13, 0)
    QCOMPARE(entry.compressionAlgorithm(), QResource::NoCompression);
#endif
    // The entry is the file's bytes as they are.
    const QByteArray bytes(reinterpret_cast<const char *>(entry.data()), int(entry.size()));
    QCOMPARE(bytes, Read_All(Source_Folder + '/' + file));
    // Data format version 2 and later record each file's time.
    QVERIFY(entry.lastModified().isValid());
}

void Test_Pictures::Twice_Size_Is_Same_Picture_data()
{
    QTest::addColumn<QString>("single");
    QTest::addColumn<QString>("twice");
    QTest::newRow("icon") << ":/icons/norvale.png"
                          << ":/icons/norvale@2x.png";
    QTest::newRow("background") << ":/gui/background.png"
                                << ":/gui/background@2x.png";
}

void Test_Pictures::Twice_Size_Is_Same_Picture()
{
    QFETCH(QString, single);
    QFETCH(QString, twice);

    // Halved, the 2x picture is the 1x one but for the edges' smoothing.
    const QImage small = QImage(single).convertToFormat(QImage::Format_ARGB32);
    const QImage halved = QImage(twice)
                              .scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(halved.size(), small.size());
    qint64 difference = 0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            const QRgb a = small.pixel(x, y), b = halved.pixel(x, y);
            difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) +
                          qAbs(qBlue(a) - qBlue(b)) + qAbs(qAlpha(a) - qAlpha(b));
        }
    }
    const double mean = double(difference) / (4.0 * small.width() * small.height());
    QVERIFY2(mean < 3.0, qPrintable(QString("mean difference %1 per channel").arg(mean)));
}

void Test_Pictures::Transparent_Surround_Shows_Dialog()
{
    TNorvale dialog;
    QVERIFY(Show_Active(dialog));
    QWidget *background = Widget_At(dialog, "Background_Label");
    const QImage shot = dialog.grab().toImage();
    const QPoint corner = background->geometry().topLeft() + QPoint(1, 1);
    QCOMPARE(QColor(shot.pixel(corner)), dialog.palette().color(QPalette::Window));
    // The picture itself is at the top left of its label.
    const QImage picture(":/gui/background.png");
    const QPoint middle(193, 100); // on the ram
    QCOMPARE(QColor(shot.pixel(background->geometry().topLeft() + middle)).rgb() & 0xffffff,
             QColor(picture.pixel(middle)).rgb() & 0xffffff);
}

void Test_Pictures::Windows_Icon_Matches()
{
    // One 64 by 64 image at 32 bits: a bottom-up BGRA bitmap, pixel for
    // pixel the window icon.
    const QByteArray ico = Read_All(Source_Folder + "/resources/norvale.ico");
    QVERIFY(ico.size() > 22 + 40 + 64 * 64 * 4);
    auto u16 = [&ico](int offset) {
        return qFromLittleEndian<quint16>(
            reinterpret_cast<const uchar *>(ico.constData() + offset));
    };
    auto u32 = [&ico](int offset) {
        return qFromLittleEndian<quint32>(
            reinterpret_cast<const uchar *>(ico.constData() + offset));
    };
    QCOMPARE(u16(0), quint16(0));
    QCOMPARE(u16(2), quint16(1)); // an icon
    QCOMPARE(u16(4), quint16(1)); // one image
    QCOMPARE(int(uchar(ico.at(6))), 64);
    QCOMPARE(int(uchar(ico.at(7))), 64);
    QCOMPARE(u16(12), quint16(32));
    const int image = int(u32(18));
    QCOMPARE(u32(image), quint32(40));
    QCOMPARE(u32(image + 4), quint32(64));
    QCOMPARE(u32(image + 8), quint32(128));
    QCOMPARE(u16(image + 14), quint16(32));

    const QImage png = QImage(Source_Folder + "/resources/icons/norvale.png")
                           .convertToFormat(QImage::Format_ARGB32);
    const int pixels = image + 40;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int at = pixels + ((63 - y) * 64 + x) * 4;
            const QRgb pixel = qRgba(uchar(ico.at(at + 2)), uchar(ico.at(at + 1)),
                                     uchar(ico.at(at)), uchar(ico.at(at + 3)));
            if (pixel != png.pixel(x, y))
                QFAIL(qPrintable(QString("pixel %1,%2 differs").arg(x).arg(y)));
        }
    }
}

int main(int argc, char **argv)
{
    Resources_Before_Application = QFile::exists(QStringLiteral(":/icons/norvale.png")) &&
                                   QFile::exists(QStringLiteral(":/gui/background.png"));
    Test_Process process;
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("fusion"));
    Test_Pictures test_object;
    return QTest::qExec(&test_object, argc, argv);
}

#include "tst_pictures.moc"
