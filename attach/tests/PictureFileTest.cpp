// Loading picture files for the preview: the formats that load, and every way a path or a file
// can fail to give a picture, each with its own message; the fit into the preview's area, the
// orientation a JPEG's Exif gives, and a load given up halfway.

#include "PictureFile.h"

#include "Failure.h"
#include "PictureFiles.h"
#include "PictureStructure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fumikura;
using namespace fumikura::testing;

namespace {

class PictureFileTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    // The message loadPicture fails with; "<loaded>" when it does not fail.
    static QString failureOf(const QString& path) {
        try {
            loadPicture(path);
        } catch (const Failure& failure) {
            return failure.message();
        }
        return QStringLiteral("<loaded>");
    }
    static int distance(const QColor& a, const QColor& b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                         std::abs(a.blue() - b.blue())});
    }

    QTemporaryDir dir_;
};

TEST_F(PictureFileTest, everyFormatLoadsAtItsOwnSizeWithItsPixels) {
    // Names without the format's extension: the content decides.
    const int w = 48, h = 32;
    const QImage picture = testPicture(w, h);
    auto smooth = [&](int x, int y) { return testColour(w, h, x, y); };
    struct Case {
        const char* name;
        QByteArray bytes;
        std::function<QColor(int, int)> colour;
        int tolerance;
    } const cases[] = {
        {"bitmap", encoded(picture, "bmp"), smooth, 0},
        {"rle8-bitmap.bmp", rle8BitmapFile(w, h), gifColour, 0},
        {"icon", encoded(picture, "ico"), smooth, 0},
        {"cursor.cur", cursorFile(picture), smooth, 0},
        {"stripes.gif", gifFile(w, h), gifColour, 0},
        {"photo.dat", encoded(picture, "jpeg"), smooth, 8},
        {"png.jpg", encoded(picture, "png"), smooth, 0},
        {"webp", encoded(picture, "webp"), smooth, 8},
        {"scan.tif", encoded(picture, "tiff"), smooth, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage loaded = loadPicture(write(QLatin1String(c.name), c.bytes));
        ASSERT_EQ(loaded.size(), QSize(w, h));
        for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1),
                                    QPoint(w - 1, h - 1), QPoint(13, 9)}) {
            EXPECT_LE(distance(loaded.pixelColor(corner), c.colour(corner.x(), corner.y())),
                      c.tolerance)
                << corner.x() << "," << corner.y();
        }
    }
}

TEST_F(PictureFileTest, emptyPathGivesTheEmptyPictureWithoutTouchingTheDisk) {
    EXPECT_TRUE(loadPicture(QString()).isNull());
}

TEST_F(PictureFileTest, pathsThatNameNoPictureFileFailNamingTheFileAndTheReason) {
    const QString fifo = dir_.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QString path;
        const char* reason;
    } const cases[] = {
        {dir_.filePath(QStringLiteral("写真/ない.jpg")), "が見つかりません"},
        {dir_.filePath(QStringLiteral("photo.jpg ")), "が見つかりません"}, // used as typed
        {dir_.path(), "はフォルダーのため"},
        {fifo, "は普通のファイルではない"},
        {write(QStringLiteral("empty.png"), QByteArray()), "は中身が空のファイル"},
        {write(QStringLiteral("letter.txt"), "拝啓 時下ますますご清栄のこととお慶び申し上げます。"),
         "画像ファイルではないか"},
        {write(QStringLiteral("logo.wmf"), placeableMetafile()), "Windows メタファイル（WMF）"},
        {write(QStringLiteral("plain.wmf"), plainMetafile()), "Windows メタファイル（WMF）"},
        {write(QStringLiteral("chart.emf"), enhancedMetafile()), "拡張メタファイル（EMF）"},
    };
    write(QStringLiteral("photo.jpg"), encoded(testPicture(8, 8), "jpeg"));
    for (const Case& c : cases) {
        const QString message = failureOf(c.path);
        EXPECT_TRUE(message.contains(QStringLiteral("「%1」").arg(c.path)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
    }
}

TEST_F(PictureFileTest, damagedOrCutShortFilesFailNamingTheirFormat) {
    const QImage picture = testPicture(64, 48);
    const QByteArray jpeg = encoded(picture, "jpeg");
    QByteArray badFrame = jpeg; // a frame header with 3-bit samples and no components
    const qsizetype sof = badFrame.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    badFrame[sof + 4] = 3;
    badFrame[sof + 9] = 0;
    QByteArray zeroWidthBitmap = encoded(picture, "bmp");
    qToLittleEndian<qint32>(0, zeroWidthBitmap.data() + 18);
    const QByteArray gif = gifFile(64, 48), rle = rle8BitmapFile(64, 48);
    const QByteArray png = encoded(picture, "png"), webp = encoded(picture, "webp"),
                     tiff = encoded(picture, "tiff"), ico = encoded(picture, "ico");
    const char* const cut = "データが途中で切れている";
    const char* const damaged = "中身が壊れている";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* format;
        const char* reason;
    } const cases[] = {
        {"half.jpg", jpeg.left(jpeg.size() / 2), "JPEG", cut},
        {"no-end.jpg", jpeg.left(jpeg.size() - 2), "JPEG", cut},
        {"bad-frame.jpg", badFrame, "JPEG", damaged},
        {"header-only.jpg", jpeg.left(20), "JPEG", cut},
        {"half.bmp", encoded(picture, "bmp").chopped(100), "BMP", cut},
        {"zero-width.bmp", zeroWidthBitmap, "BMP", damaged},
        {"half-rle.bmp", rle.left(rle.size() / 2), "BMP", cut},
        {"half.gif", gif.left(gif.size() / 2), "GIF", cut},
        {"screen-only.gif", gif.left(13), "GIF", cut},
        {"half.png", png.left(png.size() / 2), "PNG", damaged},
        {"half.webp", webp.left(webp.size() / 2), "WebP", damaged},
        {"half.tif", tiff.left(tiff.size() / 2), "TIFF", damaged},
        {"half.ico", ico.left(ico.size() / 2), "アイコン（ICO）", cut},
    };
    for (const Case& c : cases) {
        const QString path = write(QLatin1String(c.name), c.bytes);
        const QString message = failureOf(path);
        EXPECT_TRUE(message.contains(QStringLiteral("「%1」は%2の画像ファイルですが")
                                         .arg(path, QString::fromUtf8(c.format))))
            << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << message.toStdString();
    }
}

TEST_F(PictureFileTest, anyCutOrScrambledFileGivesAPictureOrAMessageNeverACrash) {
    // Every format, cut at many lengths and with bytes overwritten at random (a fixed seed), is
    // read within its bounds (the sanitizer build checks that) and either loads or fails with a
    // message.
    const QImage picture = testPicture(40, 30);
    const QByteArray originals[] = {
        encoded(picture, "bmp"), rle8BitmapFile(40, 30),   encoded(picture, "ico"),
        cursorFile(picture),     gifFile(40, 30),          encoded(picture, "jpeg"),
        encoded(picture, "png"), encoded(picture, "webp"), encoded(picture, "tiff"),
        placeableMetafile(),     enhancedMetafile(),
    };
    QRandomGenerator random(20011115);
    const QString path = dir_.filePath(QStringLiteral("damaged"));
    int loaded = 0, refused = 0;
    auto attempt = [&](const QByteArray& bytes) {
        writeFile(path, bytes);
        try {
            loaded += !loadPicture(path).isNull();
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.message().contains(path)) << failure.message().toStdString();
            ++refused;
        }
    };
    for (const QByteArray& original : originals) {
        for (qsizetype length = 1; length < original.size(); length += 1 + original.size() / 40)
            attempt(original.left(length));
        for (int round = 0; round < 40; ++round) {
            QByteArray scrambled = original;
            for (int i = 0; i < 1 + round % 8; ++i)
                scrambled[random.bounded(int(scrambled.size()))] = char(random.bounded(256));
            attempt(scrambled);
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(PictureFileTest, strayBytesBetweenJpegSegmentsDoNotStopTheLoad) {
    // Decoders skip bytes between segments, an FF 00 among them (it is no marker outside a
    // scan), so the header walk must not take it for a segment and its next two bytes for a
    // length: 0 would be damaged, FFFF past the end, A0 would pass over the frame header.
    const QByteArray jpeg = encoded(testPicture(16, 8), "jpeg");
    const qsizetype tables = jpeg.indexOf("\xFF\xDB");
    ASSERT_GT(tables, 0);
    for (const QByteArray& stray :
         {QByteArray("\xFF\x00\x00\x00", 4), QByteArray("\xFF\x00\xFF\xFF", 4),
          QByteArray("\x00\x00\xFF\x00\x00\xA0", 6)}) {
        QByteArray bytes = jpeg;
        bytes.insert(tables, stray);
        SCOPED_TRACE(stray.toHex().toStdString());
        const PictureStructure structure = inspectPicture(PictureFormat::Jpeg, bytes);
        EXPECT_FALSE(structure.damaged);
        EXPECT_FALSE(structure.truncated);
        EXPECT_EQ(structure.declaredWidth, 16);
        EXPECT_EQ(structure.declaredHeight, 8);
        EXPECT_EQ(failureOf(write(QStringLiteral("stray.jpg"), bytes)).toStdString(), "<loaded>");
    }
}

TEST_F(PictureFileTest, picturesDeclaringTooManyPixelsFailBeforeDecoding) {
    QByteArray jpeg = encoded(testPicture(16, 16), "jpeg");
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    qToBigEndian<quint16>(60000, jpeg.data() + sof + 5);
    qToBigEndian<quint16>(65000, jpeg.data() + sof + 7);
    QByteArray bmp = encoded(testPicture(16, 16), "bmp");
    qToLittleEndian<qint32>(100000, bmp.data() + 18);
    qToLittleEndian<qint32>(-100000, bmp.data() + 22); // top-down
    QByteArray ico = encoded(testPicture(16, 16), "ico");
    const quint32 image = qFromLittleEndian<quint32>(ico.constData() + 18);
    qToLittleEndian<qint32>(40000, ico.data() + image + 4);
    qToLittleEndian<qint32>(80000, ico.data() + image + 8); // colour and mask rows
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* size;
    } const cases[] = {
        {"bomb.png", pngDeclaring(100000, 100000), "100000 × 100000"},
        {"wide.png", pngDeclaring(30001, 1), "30001 × 1"},
        {"just-over.png", pngDeclaring(8000, 6251), "8000 × 6251"},
        {"bomb.jpg", jpeg, "65000 × 60000"},
        {"bomb.bmp", bmp, "100000 × 100000"},
        {"bomb.gif", gifFile(4, 4, 65535, 65535), "65535 × 65535"},
        {"frame.gif", gifFile(30001, 1, 1, 1), "30001 × 1"},
        {"bomb.ico", ico, "40000 × 40000"},
    };
    for (const Case& c : cases) {
        const QString message = failureOf(write(QLatin1String(c.name), c.bytes));
        EXPECT_TRUE(message.contains(
            QStringLiteral("の画像は大きすぎるため（%1 ピクセル）").arg(QString::fromUtf8(c.size))))
            << c.name << ": " << message.toStdString();
    }
    // At the limits themselves a picture loads.
    EXPECT_EQ(loadPicture(write(QStringLiteral("tall.gif"), gifFile(1, 30000))).size(),
              QSize(1, 30000));
}

TEST_F(PictureFileTest, fileOverTheSizeLimitFailsWithoutBeingRead) {
    // A sparse file: a PNG signature, then nothing up to one byte past the limit.
    const QString path = write(QStringLiteral("huge.png"), encoded(testPicture(4, 4), "png"));
    QFile file(path);
    ASSERT_TRUE(file.resize(pictureLimits::kMaxFileBytes + 1));
    const QString message = failureOf(path);
    EXPECT_TRUE(
        message.contains(QStringLiteral("「%1」はファイルが大きすぎるため（129 MB）").arg(path)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("128 MB までのファイル"))) << message.toStdString();
    // At the limit it is read: the picture, with zeros after its end, loads.
    ASSERT_TRUE(file.resize(pictureLimits::kMaxFileBytes));
    EXPECT_EQ(loadPicture(path).size(), QSize(4, 4));
}

TEST_F(PictureFileTest, largerPicturesAreFittedWholeKeepingTheirProportions) {
    // The preview's area, 6855 × 4335 twips.
    const QSize area(457, 289);
    const QImage phone = testPicture(4032, 3024);
    const QByteArray phoneJpeg = encoded(phone, "jpeg");
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize picture;   // as stored
        int orientation; // Exif; 0 for none
        qreal ratio;     // device pixels to a device-independent one
        QSize shown;     // device-independent pixels
        int tolerance;
    } const cases[] = {
        {"phone.jpg", phoneJpeg, {4032, 3024}, 0, 1, {385, 289}, 8},
        {"phone-2x.jpg", phoneJpeg, {4032, 3024}, 0, 2, {385, 289}, 8},
        {"upright.jpg", withExifOrientation(phoneJpeg, 6), {4032, 3024}, 6, 1, {217, 289}, 8},
        {"panorama.png", encoded(testPicture(2000, 300), "png"), {2000, 300}, 0, 1, {457, 69}, 4},
        {"tall.bmp", encoded(testPicture(40, 600), "bmp"), {40, 600}, 0, 1, {19, 289}, 8},
        // Pictures that fit keep their own size, whatever the screen.
        {"small.jpg", encoded(testPicture(300, 200), "jpeg"), {300, 200}, 0, 1, {300, 200}, 8},
        {"small-2x.png", encoded(testPicture(300, 200), "png"), {300, 200}, 0, 2, {300, 200}, 0},
        {"exact.png", encoded(testPicture(457, 289), "png"), {457, 289}, 0, 1, {457, 289}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureRequest request;
        request.fitWithin = area;
        request.devicePixelRatio = c.ratio;
        const QImage loaded = loadPicture(write(QLatin1String(c.name), c.bytes), request);
        const bool fitted = c.shown != c.picture;
        const qreal ratio = fitted ? c.ratio : 1;
        EXPECT_EQ(loaded.deviceIndependentSize().toSize(), c.shown);
        EXPECT_EQ(loaded.devicePixelRatio(), ratio);
        EXPECT_LE(std::abs(loaded.width() - qRound(c.shown.width() * ratio)), 1);
        EXPECT_LE(std::abs(loaded.height() - qRound(c.shown.height() * ratio)), 1);
        // The whole picture, corner to corner: each corner of the stored picture lands where its
        // orientation puts it.
        const int w = c.picture.width(), h = c.picture.height();
        const int right = loaded.width() - 1, bottom = loaded.height() - 1;
        const QPoint topLeft = c.orientation == 6 ? QPoint(right, 0) : QPoint(0, 0);
        const QPoint bottomRight = c.orientation == 6 ? QPoint(0, bottom) : QPoint(right, bottom);
        EXPECT_LE(distance(loaded.pixelColor(topLeft), testColour(w, h, 0, 0)), c.tolerance);
        EXPECT_LE(distance(loaded.pixelColor(bottomRight), testColour(w, h, w - 1, h - 1)),
                  c.tolerance);
        EXPECT_LE(distance(loaded.pixelColor(right / 2, bottom / 2),
                           testColour(w, h, (w - 1) / 2, (h - 1) / 2)),
                  c.tolerance);
    }
}

TEST_F(PictureFileTest, exifOrientationTurnsAJpegUpright) {
    const int w = 64, h = 48;
    const QByteArray jpeg = encoded(testPicture(w, h), "jpeg");
    // Where the stored picture's top-left and top-right corners stand once turned.
    struct Case {
        quint16 orientation;
        QSize size;
        QPoint topLeft, topRight;
    } const cases[] = {
        {1, {w, h}, {0, 0}, {w - 1, 0}},
        {3, {w, h}, {w - 1, h - 1}, {0, h - 1}}, // half a turn
        {6, {h, w}, {h - 1, 0}, {h - 1, w - 1}}, // a quarter clockwise
        {8, {h, w}, {0, w - 1}, {0, 0}},         // a quarter anticlockwise
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QImage loaded = loadPicture(
            write(QStringLiteral("turned.jpg"), withExifOrientation(jpeg, c.orientation)));
        ASSERT_EQ(loaded.size(), c.size);
        EXPECT_LE(distance(loaded.pixelColor(c.topLeft), testColour(w, h, 0, 0)), 8);
        EXPECT_LE(distance(loaded.pixelColor(c.topRight), testColour(w, h, w - 1, 0)), 8);
    }
}

TEST_F(PictureFileTest, jpegWithAnAbsurdNumberOfScansIsRefusedBeforeDecoding) {
    // Qt's progressive JPEG has 10 scans; each copy of the last one is another pass over the
    // whole picture.
    const QByteArray small = progressiveJpeg(testPicture(64, 48));
    ASSERT_EQ(inspectPicture(PictureFormat::Jpeg, small).scans, 10);
    const qint64 limit = pictureLimits::kMaxScans;
    EXPECT_EQ(loadPicture(
                  write(QStringLiteral("limit.jpg"), withLastScanRepeated(small, int(limit) - 10)))
                  .size(),
              QSize(64, 48));
    // A 7000 × 7000 picture of one colour, its last scan repeated 3000 times: about 500 KB that
    // would keep the decoder busy for a minute.
    QImage plain(7000, 7000, QImage::Format_RGB32);
    plain.fill(QColor(90, 140, 200));
    const QByteArray slow = withLastScanRepeated(progressiveJpeg(plain), 3000);
    plain = QImage();
    EXPECT_LT(slow.size(), 1024 * 1024);
    const struct {
        QString path;
        qint64 scans;
    } cases[] = {
        {write(QStringLiteral("one-over.jpg"), withLastScanRepeated(small, int(limit) - 9)),
         limit + 1},
        {write(QStringLiteral("運動会.jpg"), slow), 3010},
    };
    for (const auto& c : cases) {
        const QString message = failureOf(c.path);
        EXPECT_TRUE(
            message.contains(QStringLiteral("「%1」は JPEG の画像ファイルですが").arg(c.path)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("（スキャン）が %1 個もあり").arg(c.scans)))
            << message.toStdString();
    }
}

TEST_F(PictureFileTest, aLoadGivenUpStopsAtTheDecodersNextRead) {
    // A progressive JPEG that takes a while: 40 passes over 2000 × 1500 pixels.
    const QString path = write(QStringLiteral("slow.jpg"),
                               withLastScanRepeated(progressiveJpeg(testPicture(2000, 1500)), 30));
    int asked = 0;
    PictureRequest request;
    request.cancelled = [&asked] {
        ++asked;
        return false;
    };
    ASSERT_EQ(loadPicture(path, request).size(), QSize(2000, 1500));
    const int whole = asked;
    ASSERT_GT(whole, 20);

    // Given up before the file is read, halfway through the decoding, and on the last read.
    for (const int at : {1, whole / 2, whole}) {
        SCOPED_TRACE(at);
        asked = 0;
        request.cancelled = [&asked, at] { return ++asked >= at; };
        EXPECT_TRUE(loadPicture(path, request).isNull());
        // Once told, the decoder asks for no more data than the read it was refused.
        EXPECT_LE(asked, at + 2);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
