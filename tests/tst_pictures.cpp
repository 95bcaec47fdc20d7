// The two compiled-in pictures and the Windows file icon drawn from the first's source.
#include "testsupport.h"

#include "tnorvale.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QResource>
#include <QtEndian>

#include <algorithm>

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

// The mean difference per channel of two pictures of the same size, 0 to 255.
double Mean_Difference(const QImage &first, const QImage &second)
{
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    qint64 difference = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            difference += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) +
                          qAbs(qBlue(p) - qBlue(q)) + qAbs(qAlpha(p) - qAlpha(q));
        }
    }
    return double(difference) / (4.0 * a.width() * a.height());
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
    const double mean = Mean_Difference(small, halved);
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
    // An image at each size Windows shows a file icon at, 32 bits each:
    // bottom-up BGRA bitmaps with their mask, the 256 pixel one a PNG; the
    // 64 pixel one pixel for pixel the window icon.
    const QByteArray ico = Read_All(Source_Folder + "/resources/norvale.ico");
    QVERIFY(ico.size() > 6);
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
    const int count = u16(4);
    QVERIFY(ico.size() >= 6 + 16 * count);
    QVector<int> sizes;
    int image_64 = -1;
    for (int index = 0; index < count; ++index) {
        const int entry = 6 + 16 * index;
        // 256 is written as 0.
        const int size = uchar(ico.at(entry)) == 0 ? 256 : int(uchar(ico.at(entry)));
        QCOMPARE(int(uchar(ico.at(entry + 1))), size % 256);
        QCOMPARE(u16(entry + 6), quint16(32));
        const int length = int(u32(entry + 8));
        const int image = int(u32(entry + 12));
        QVERIFY(image >= 0 && length > 0 && image + length <= ico.size());
        if (size == 256) {
            const QImage png = QImage::fromData(ico.mid(image, length), "PNG");
            QCOMPARE(png.size(), QSize(256, 256));
            QVERIFY(png.hasAlphaChannel());
            // Halved twice, the same picture but for the edges' smoothing.
            const QImage window_icon(Source_Folder + "/resources/icons/norvale.png");
            const double mean = Mean_Difference(
                window_icon, png.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            QVERIFY2(mean < 3.0, qPrintable(QString("mean difference %1 per channel").arg(mean)));
        } else {
            QCOMPARE(u32(image), quint32(40));
            QCOMPARE(u32(image + 4), quint32(size));
            QCOMPARE(u32(image + 8), quint32(2 * size)); // the pixels and the mask
            QCOMPARE(u16(image + 14), quint16(32));
            const int mask_row = (size + 31) / 32 * 4;
            QCOMPARE(length, 40 + size * size * 4 + size * mask_row);
        }
        if (size == 64)
            image_64 = image;
        sizes << size;
    }
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, QVector<int>({16, 24, 32, 48, 64, 256}));

    const QImage png = QImage(Source_Folder + "/resources/icons/norvale.png")
                           .convertToFormat(QImage::Format_ARGB32);
    const int pixels = image_64 + 40;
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
