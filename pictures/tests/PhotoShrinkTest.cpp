// Photos made ready to attach, from real files made here: what the output holds, read back by
// Qt's reader and by Exiv2 (size, upright picture, date and camera kept, no GPS), what goes as it
// is and why, the cancel, and hostile files.

#include "PhotoShrink.h"

#include "PhotoFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace fumikura;
using namespace fumikura::testing;

namespace {

// Pairs what the shrink reported with the bytes it wrote, so that a test can check that the two
// agree, for example that byteSize matches the output's size, or that the output is empty when
// nothing was written.
struct Shrunk {
    ShrinkResult result;
    QByteArray output;
};

// Runs shrinkPhotoData into an in-memory buffer rather than a file. The name defaults to a
// camera-style JPEG name, and the tests read it back in the result's fileName. With no cancel
// check given, an empty CancelCheck is passed through.
Shrunk shrink(const QByteArray& bytes, ShrinkOptions options = {}, const CancelCheck& cancel = {},
              const QString& name = QStringLiteral("IMG_0001.JPG")) {
    Shrunk s;
    QBuffer out(&s.output);
    out.open(QIODevice::WriteOnly);
    s.result = shrinkPhotoData(bytes, name, options, out, cancel);
    return s;
}

// Forces the "jpeg" format instead of sniffing the content. A test that passes a PNG or HEIC
// output here therefore gets a null image, and its size checks fail.
QImage decoded(const QByteArray& jpeg) {
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(false); // the output must stand upright without its orientation tag
    return reader.read();
}

// Builds options that differ from the defaults only in the long side and in whether the GPS
// position is kept.
ShrinkOptions withSide(int longSide, bool keepLocation = false) {
    ShrinkOptions options;
    options.longSide = longSide;
    options.keepLocation = keepLocation;
    return options;
}

// What quadrantsSeen returns for a picture that stands upright, neither turned nor mirrored: each
// quarter shows its own quadrant.
const std::array<int, 4> kUpright = {0, 1, 2, 3};

} // namespace

// The kind must come from the leading bytes, never from a name. The two ftyp heads below share a
// size and layout; they differ only in their brands.
TEST(PhotoKind, toldByContentNotByName) {
    const QImage picture = quadrants(64, 48);
    // An ftyp box whose brands are all ISO/MP4 ones, with no HEIF brand, so it must come out as
    // Other.
    QByteArray mp4("\0\0\0\x18"
                   "ftypisom\0\0\0\0isomavc1",
                   24);
    // The major brand is not a HEIF one, but mif1 appears among the compatible brands, and that
    // alone must be enough to count as Heif.
    QByteArray mif1("\0\0\0\x18"
                    "ftypavif\0\0\0\0mif1miaf",
                    24);
    struct Case {
        const char* name;
        QByteArray head;
        PhotoKind kind;
    };
    const Case cases[] = {
        {"jpeg", written(picture, "jpeg"), PhotoKind::Jpeg},
        {"png", written(picture, "png"), PhotoKind::Png},
        {"heic", heicOf(picture), PhotoKind::Heif},
        {"mif1 as a compatible brand", mif1, PhotoKind::Heif},
        {"an MP4 video", mp4, PhotoKind::Other},
        {"gif", QByteArray("GIF89a\x01\0\x01\0", 10), PhotoKind::Other},
        {"JPEG signature cut", QByteArray("\xFF\xD8", 2), PhotoKind::Other},
        {"empty", QByteArray(), PhotoKind::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detectPhotoKind(c.head), c.kind) << c.name;
}

// Worked numbers: 4032×3024 fitted to 1600 scales by 1600/4032, and 3024×1600/4032 = 1200.
// 1000×800 is already under 1600 and stays as it is. kOriginal leaves every size alone. For
// 20000×3, 3×1280/20000 = 0.192, yet the short side is expected to stay at 1 rather than drop to
// 0.
TEST(ShrunkPixelSize, fitsTheLongSideAndNeverEnlarges) {
    EXPECT_EQ(shrunkPixelSize(QSize(4032, 3024), 1600), QSize(1600, 1200));
    EXPECT_EQ(shrunkPixelSize(QSize(3024, 4032), 1280), QSize(960, 1280));
    EXPECT_EQ(shrunkPixelSize(QSize(1000, 800), 1600), QSize(1000, 800));
    EXPECT_EQ(shrunkPixelSize(QSize(4032, 3024), photoSize::kOriginal), QSize(4032, 3024));
    EXPECT_EQ(shrunkPixelSize(QSize(20000, 3), 1280), QSize(1280, 1));
}

// A phone's photo taken turned, with a position: shrunk, upright, dated, without the position.
TEST(ShrinkJpeg, turnedPhotoIsShrunkUprightWithDateAndCameraButNoPosition) {
    // The shrink is run through shrinkPhoto on a real file, so that the test can check that the
    // original is left untouched.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_2041.JPG"));
    // The picture is 2400×1800 upright but stored turned for orientation 6, so the JPEG holds
    // 1800×2400 pixels. The Exif says 6 and carries GPS.
    const QByteArray original =
        withExif(written(storedFor(quadrants(2400, 1800), 6), "jpeg"), cameraExif(6, true));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    // Taken before the shrink, so that any write to the user's file, even one that rewrites the
    // same bytes, would show as a changed time.
    const QDateTime modified = QFileInfo(path).lastModified();

    QByteArray output;
    QBuffer out(&output);
    out.open(QIODevice::WriteOnly);
    const ShrinkResult r = shrinkPhoto(path, withSide(photoSize::kSmall), out);

    ASSERT_EQ(r.outcome, ShrinkOutcome::Written) << r.note.toStdString();
    EXPECT_TRUE(r.shrunk);
    EXPECT_EQ(r.problem, PhotoProblem::None);
    EXPECT_TRUE(r.note.isEmpty());
    // The upper-case .JPG extension comes back as .jpg on a written output.
    EXPECT_EQ(r.fileName, QStringLiteral("IMG_2041.jpg"));
    // The upright 2400×1800 fitted to a 1280 long side gives 1280×960. This is the size after the
    // turn, not the stored 1800×2400.
    EXPECT_EQ(r.pixelSize, QSize(1280, 960));
    EXPECT_EQ(r.byteSize, output.size());
    EXPECT_EQ(r.locationInOriginal, LocationInFile::Present);
    EXPECT_EQ(r.locationSent, LocationInFile::Absent);

    const QImage picture = decoded(output);
    EXPECT_EQ(picture.size(), QSize(1280, 960));
    EXPECT_EQ(quadrantsSeen(picture), kUpright);

    const Exiv2::ExifData exif = exifOf(output);
    EXPECT_EQ(exifValue(exif, "Exif.Photo.DateTimeOriginal"), kDateTaken);
    EXPECT_EQ(exifValue(exif, "Exif.Image.Make"), kMake);
    EXPECT_EQ(exifValue(exif, "Exif.Image.Model"), kModel);
    // The pixels are now turned upright, so the tag must say 1. A leftover 6 would make readers
    // turn the picture a second time.
    EXPECT_EQ(exifValue(exif, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(exifValue(exif, "Exif.Photo.PixelXDimension"), "1280");
    EXPECT_EQ(exifValue(exif, "Exif.Photo.PixelYDimension"), "960");
    EXPECT_EQ(gpsKeys(output), 0);

    // The user's file is only read.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

// Every Exif orientation, on a picture whose stored pixels are moved point by point: the shrunk
// picture stands upright.
TEST(ShrinkJpeg, everyOrientationStandsUpright) {
    const QImage upright = quadrants(640, 480);
    // Each orientation from 1 to 8 is covered, mirrored ones included. storedFor moves the pixels
    // by the inverse, so only a correct reading of the tag brings the quadrants back to upright.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QByteArray jpeg = withExif(written(storedFor(upright, orientation), "jpeg"),
                                         cameraExif(orientation, false));
        const Shrunk s = shrink(jpeg, withSide(320));
        ASSERT_EQ(s.result.outcome, ShrinkOutcome::Written) << orientation;
        const QImage picture = decoded(s.output);
        EXPECT_EQ(picture.size(), QSize(320, 240)) << orientation;
        EXPECT_EQ(quadrantsSeen(picture), kUpright) << "orientation " << orientation;
    }
}

TEST(ShrinkJpeg, progressiveJpegIsShrunk) {
    // The final argument asks Qt for progressive coding. The expected 1280×853 comes from
    // 1200×1280/1800 = 853.3, truncated.
    const QByteArray jpeg = written(quadrants(1800, 1200), "jpeg", true);
    const Shrunk s = shrink(jpeg, withSide(photoSize::kSmall));
    ASSERT_EQ(s.result.outcome, ShrinkOutcome::Written);
    EXPECT_EQ(decoded(s.output).size(), QSize(1280, 853));
    EXPECT_EQ(quadrantsSeen(decoded(s.output)), kUpright);
}

TEST(ShrinkJpeg, keptPositionGoesWithTheShrunkPhoto) {
    // Orientation 1 with GPS. Because keepLocation is true, the shrunk output must still carry the
    // GPS group.
    const QByteArray jpeg = withExif(written(quadrants(1600, 1200), "jpeg"), cameraExif(1, true));
    const Shrunk s = shrink(jpeg, withSide(photoSize::kSmall, true));
    ASSERT_EQ(s.result.outcome, ShrinkOutcome::Written);
    EXPECT_EQ(s.result.locationSent, LocationInFile::Present);
    EXPECT_EQ(exifValue(exifOf(s.output), "Exif.GPSInfo.GPSLatitudeRef"), "N");
}

// A JPEG that is not shrunk keeps its picture data byte for byte; only a position is taken out.
TEST(ShrinkJpeg, unshrunkPhotoLosesOnlyItsPosition) {
    // A JPEG of 1200×900 stored pixels whose Exif says orientation 6, with positions in both Exif
    // and XMP.
    const QByteArray plain = written(quadrants(1200, 900), "jpeg");
    const QByteArray jpeg = withXmpLocation(withExif(plain, cameraExif(6, true)));
    // More than two GPS keys proves that a position is present before the shrink, so the zero
    // checked afterwards means it was actually taken out.
    ASSERT_GT(gpsKeys(jpeg), 2);
    // kOriginal never shrinks, and kMedium is expected to leave this picture's 1200 long side
    // alone too. Both paths must rewrite only the metadata.
    for (const int side : {photoSize::kOriginal, photoSize::kMedium}) {
        const Shrunk s = shrink(jpeg, withSide(side));
        ASSERT_EQ(s.result.outcome, ShrinkOutcome::Written) << side;
        EXPECT_FALSE(s.result.shrunk);
        EXPECT_EQ(s.result.fileName, QStringLiteral("IMG_0001.JPG"));
        // pixelSize is the upright size: 1200×900 stored and turned by orientation 6 reads as
        // 900×1200.
        EXPECT_EQ(s.result.pixelSize, QSize(900, 1200));
        // The compressed picture data from the first SOS marker on must match the input byte for
        // byte, meaning it was not decoded and coded again.
        EXPECT_EQ(scanData(s.output), scanData(jpeg));
        EXPECT_EQ(gpsKeys(s.output), 0);
        const Exiv2::ExifData exif = exifOf(s.output);
        EXPECT_EQ(exifValue(exif, "Exif.Photo.DateTimeOriginal"), kDateTaken);
        EXPECT_EQ(exifValue(exif, "Exif.Image.Orientation"), "6"); // the picture is still turned
        // An XMP entry that is not a position must survive the removal of the XMP GPS keys.
        EXPECT_EQ(xmpOf(s.output)["Xmp.xmp.Rating"].toString(), "4");
    }
}

TEST(ShrinkJpeg, nothingToDoSendsTheOriginal) {
    const QByteArray withPosition =
        withExif(written(quadrants(800, 600), "jpeg"), cameraExif(1, true));
    const QByteArray without = withExif(written(quadrants(800, 600), "jpeg"), cameraExif(1, false));
    struct Case {
        const char* name;
        QByteArray jpeg;
        ShrinkOptions options;
        LocationInFile sent;
    };
    // Each case needs no resize and has no position to take out. The outcome is SendOriginal, the
    // output stays empty, and byteSize reports the original's size.
    const Case cases[] = {
        {"position kept", withPosition, withSide(photoSize::kOriginal, true),
         LocationInFile::Present},
        {"no position, own size", without, withSide(photoSize::kOriginal), LocationInFile::Absent},
        {"no position, already small", without, withSide(photoSize::kSmall),
         LocationInFile::Absent},
    };
    for (const Case& c : cases) {
        const Shrunk s = shrink(c.jpeg, c.options);
        EXPECT_EQ(s.result.outcome, ShrinkOutcome::SendOriginal) << c.name;
        EXPECT_EQ(s.result.locationSent, c.sent) << c.name;
        EXPECT_EQ(s.result.byteSize, c.jpeg.size()) << c.name;
        EXPECT_TRUE(s.output.isEmpty()) << c.name;
        EXPECT_TRUE(s.result.note.isEmpty()) << c.name;
    }
}

// A PNG screenshot with transparency and a position: a JPEG on white, without it.
TEST(ShrinkPng, transparentPngWithPositionBecomesJpegOnWhite) {
    // Converted to ARGB32 so that a 100×100 corner can be made fully transparent.
    QImage picture = quadrants(1000, 800).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            picture.setPixel(x, y, qRgba(0, 0, 0, 0));
    // Exiv2 writes an Exif block into the PNG as well, so the position the shrink must drop is in
    // PNG metadata.
    const QByteArray png = withExif(written(picture, "png"), cameraExif(1, true));
    ASSERT_GT(gpsKeys(png), 0);
    // The name ends in .png, and the test expects the extension to become .jpg because the output
    // is a JPEG.
    const Shrunk s = shrink(png, withSide(500), {}, QStringLiteral("screen.png"));
    ASSERT_EQ(s.result.outcome, ShrinkOutcome::Written) << s.result.note.toStdString();
    EXPECT_EQ(s.result.fileName, QStringLiteral("screen.jpg"));
    const QImage out = decoded(s.output);
    EXPECT_EQ(out.size(), QSize(500, 400));
    // The transparent 100×100 corner shrinks by half to 50×50, so pixel (10,10) lies inside it. A
    // gray level above 245 shows that transparency became white rather than black.
    EXPECT_GT(qGray(out.pixel(10, 10)), 245);
    EXPECT_EQ(quadrantsSeen(out), kUpright);
    EXPECT_EQ(gpsKeys(s.output), 0);
    EXPECT_EQ(exifValue(exifOf(s.output), "Exif.Photo.DateTimeOriginal"), kDateTaken);
}

TEST(ShrinkPng, unshrunkPngLosesItsPositionWithItsPixelsKept) {
    const QImage picture = quadrants(300, 200);
    // The PNG is small and at its own size, yet a position is in it. It must come out still a PNG,
    // with the Exif rewritten and the pixels unchanged.
    const QByteArray png = withExif(written(picture, "png"), cameraExif(1, true));
    const Shrunk s = shrink(png, withSide(photoSize::kOriginal), {}, QStringLiteral("a.png"));
    ASSERT_EQ(s.result.outcome, ShrinkOutcome::Written);
    EXPECT_FALSE(s.result.shrunk);
    EXPECT_EQ(detectPhotoKind(s.output), PhotoKind::Png);
    EXPECT_EQ(gpsKeys(s.output), 0);
    // PNG is lossless, so the decoded pixels must equal the source exactly. The conversion keeps a
    // difference in pixel format from failing the comparison.
    EXPECT_EQ(QImage::fromData(s.output).convertToFormat(QImage::Format_RGB32), picture);
}

// An iPhone's photo: HEIC, turned by its own boxes, with a position in its Exif.
TEST(ShrinkHeic, heicIsSentAsUprightJpegWithoutPosition) {
    // The pixels are stored for orientation 6 and turned back by the HEIF irot box, while the Exif
    // says orientation 1. Only the box makes the picture upright.
    const QByteArray heic = heicOf(storedFor(quadrants(1024, 768), 6), tiffOf(cameraExif(1, true)),
                                   heif_orientation_rotate_90_cw);
    // inspectPhoto reports the upright 1024×768, after the box's turn, not the stored 768×1024.
    const PhotoFacts facts = inspectPhoto(heic);
    EXPECT_EQ(facts.kind, PhotoKind::Heif);
    EXPECT_EQ(facts.pixelSize, QSize(1024, 768));
    EXPECT_EQ(facts.location, LocationInFile::Present);

    const Shrunk s = shrink(heic, withSide(512), {}, QStringLiteral("IMG_5000.HEIC"));
    ASSERT_EQ(s.result.outcome, ShrinkOutcome::Written) << s.result.note.toStdString();
    EXPECT_EQ(s.result.fileName, QStringLiteral("IMG_5000.jpg"));
    const QImage out = decoded(s.output);
    // 1024×768 fitted to 512 halves both sides. This gives 512×384.
    EXPECT_EQ(out.size(), QSize(512, 384));
    EXPECT_EQ(quadrantsSeen(out), kUpright);
    EXPECT_EQ(gpsKeys(s.output), 0);
    const Exiv2::ExifData exif = exifOf(s.output);
    EXPECT_EQ(exifValue(exif, "Exif.Photo.DateTimeOriginal"), kDateTaken);
    EXPECT_EQ(exifValue(exif, "Exif.Image.Model"), kModel);
}

TEST(ShrinkHeic, heicAtItsOwnSize) {
    // The HEIC is 640×480 with a position in its Exif. At its own size, only the choice to keep
    // the position decides between sending the HEIC and re-encoding it.
    const QByteArray heic = heicOf(quadrants(640, 480), tiffOf(cameraExif(1, true)));
    // Its position kept: nothing to do, the HEIC goes.
    const Shrunk kept = shrink(heic, withSide(photoSize::kOriginal, true));
    EXPECT_EQ(kept.result.outcome, ShrinkOutcome::SendOriginal);
    EXPECT_EQ(kept.result.locationSent, LocationInFile::Present);
    // Its position left out: a JPEG of the same size, as the HEIC cannot be rewritten.
    const Shrunk removed = shrink(heic, withSide(photoSize::kOriginal));
    ASSERT_EQ(removed.result.outcome, ShrinkOutcome::Written);
    EXPECT_EQ(decoded(removed.output).size(), QSize(640, 480));
    EXPECT_EQ(gpsKeys(removed.output), 0);
}

// Cancelled at each of its checks in turn, the work stops there: Cancelled with nothing written,
// until it runs out of checks and completes.
TEST(ShrinkCancel, stopsAtAnyCheckWithNothingWritten) {
    // The three formats go through different decoders, so each one's cancel points are counted
    // separately.
    const struct {
        const char* name;
        QByteArray bytes;
    } photos[] = {
        {"jpeg", withExif(written(quadrants(1600, 1200), "jpeg"), cameraExif(1, true))},
        {"png", written(quadrants(800, 600), "png")},
        {"heic", heicOf(quadrants(640, 480))},
    };
    for (const auto& photo : photos) {
        int checks = 0;
        // cancelAt runs through 0 to 8 one by one, then doubles to 16, 32 and on. Long runs are
        // covered without trying every count.
        for (int cancelAt = 0;; cancelAt = cancelAt < 8 ? cancelAt + 1 : cancelAt * 2) {
            int asked = 0;
            const Shrunk s =
                shrink(photo.bytes, withSide(300), [&] { return asked++ >= cancelAt; });
            // The loop ends when a run finishes without the cancel being answered true, that is,
            // when the shrink checks no more than cancelAt times.
            if (s.result.outcome != ShrinkOutcome::Cancelled) {
                EXPECT_EQ(s.result.outcome, ShrinkOutcome::Written) << photo.name;
                EXPECT_EQ(decoded(s.output).size().width(), 300) << photo.name;
                break;
            }
            EXPECT_TRUE(s.output.isEmpty()) << photo.name << " at " << cancelAt;
            // This keeps the number of checks seen in the latest cancelled run, which is cancelAt
            // + 1 for a run cancelled at its first true answer.
            checks = asked;
        }
        EXPECT_GT(checks, 2) << photo.name << ": too few places where a cancel is seen";
    }
}

TEST(ShrinkCancel, flagFromAnotherThreadStopsALargeDecode) {
    const QByteArray jpeg = written(quadrants(4000, 3000), "jpeg");
    std::atomic<bool> cancel{false};
    int asked = 0;
    // The 20th check raises the flag, and every later check reads it. The outcome must be
    // Cancelled, so a 4000×3000 decode has to check more than 20 times before it is done.
    const Shrunk s = shrink(jpeg, withSide(photoSize::kLarge), [&] {
        if (++asked == 20)
            cancel = true; // as the window's キャンセル would, while the decoder is at work
        return cancel.load();
    });
    EXPECT_EQ(s.result.outcome, ShrinkOutcome::Cancelled);
    EXPECT_TRUE(s.output.isEmpty());
}

// The windows shrink one photo at a time off the UI thread, while the preview may read another:
// photos with Exif and XMP (Exiv2's XMP toolkit is shared by the process) shrunk on four threads
// at once all come out right.
TEST(ShrinkThreads, photosShrunkOnSeveralThreadsAtOnce) {
    const QByteArray jpeg = withXmpLocation(
        withExif(written(storedFor(quadrants(800, 600), 8), "jpeg"), cameraExif(8, true)));
    const QByteArray heic = heicOf(quadrants(640, 480), tiffOf(cameraExif(1, true)));
    // Sized before any thread starts, so the vector never reallocates. Each thread writes only its
    // own slots: i, i+4 and so on.
    std::vector<Shrunk> results(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (size_t i = t; i < results.size(); i += 4)
                results[i] = shrink(i % 2 ? heic : jpeg, withSide(400));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < results.size(); ++i) {
        ASSERT_EQ(results[i].result.outcome, ShrinkOutcome::Written) << i;
        const QImage picture = decoded(results[i].output);
        EXPECT_EQ(picture.width(), 400) << i;
        EXPECT_EQ(quadrantsSeen(picture), kUpright) << i;
        EXPECT_EQ(gpsKeys(results[i].output), 0) << i;
    }
}

namespace {

// `jpeg` with its frame declaring `width` × `height`.
QByteArray declaring(QByteArray jpeg, quint16 width, quint16 height) {
    // This finds the first baseline frame marker, so it has no effect on a progressive file. Past
    // the marker come a 2-byte length and a 1-byte precision, then the height at offset 5 and the
    // width at offset 7, both big-endian.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    qToBigEndian(height, jpeg.data() + sof + 5);
    qToBigEndian(width, jpeg.data() + sof + 7);
    return jpeg;
}

// `png` with its header declaring `width` × `height` (its checksum left as it was).
QByteArray pngDeclaring(QByteArray png, quint32 width, quint32 height) {
    // After the 8-byte signature and the IHDR chunk's length and type, the width sits at byte 16
    // and the height at byte 20.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    return png;
}

// `heic` with its picture's 'ispe' box declaring `width` × `height`, whatever its coded stream
// holds.
QByteArray heicDeclaring(QByteArray heic, quint32 width, quint32 height) {
    // Relative to the box type "ispe", 4 bytes of version and flags follow, then the width at
    // offset 8 and the height at offset 12.
    const qsizetype ispe = heic.indexOf("ispe");
    qToBigEndian(width, heic.data() + ispe + 8);
    qToBigEndian(height, heic.data() + ispe + 12);
    return heic;
}

QByteArray withLastScanRepeated(const QByteArray& jpeg, int times) {
    const qsizetype lastScan = jpeg.lastIndexOf("\xFF\xDA");
    // The slice runs from the last SOS marker up to, but not including, the 2-byte end-of-image
    // marker. This assumes the file ends with that marker.
    const QByteArray scan = jpeg.sliced(lastScan, jpeg.size() - 2 - lastScan);
    // The end marker is dropped, the last scan is appended `times` more times, and the end marker
    // is put back. The file then holds that many extra scans.
    return jpeg.chopped(2) + scan.repeated(times) + "\xFF\xD9";
}

} // namespace

// Files that cannot be shrunk go as they are, with a note that names them and says why; none
// takes long or much memory.
TEST(ShrinkHostile, undecodableFilesGoAsTheyAreWithANote) {
    const QByteArray jpeg = written(quadrants(1600, 1200), "jpeg");
    const QByteArray png = written(quadrants(1600, 1200), "png");
    const QByteArray heic = heicOf(quadrants(640, 480));
    struct Case {
        const char* name;
        QByteArray bytes;
        PhotoProblem problem;
    };
    // The 25000×25000 case has only 1600×1200 of data, so TooLarge must be decided from the
    // declared size before any decode. The 1600×6000 case declares a size that is allowed but more
    // rows than its data, which gives Truncated. The 300 scans are added to a progressive file.
    const Case cases[] = {
        {"jpeg declaring 60000 x 60000", declaring(jpeg, 60000, 60000), PhotoProblem::TooLarge},
        {"jpeg declaring 25000 x 25000 pixels of 1600 x 1200 data", declaring(jpeg, 25000, 25000),
         PhotoProblem::TooLarge},
        {"png declaring 20000 x 20000", pngDeclaring(png, 20000, 20000), PhotoProblem::TooLarge},
        {"jpeg cut in half", jpeg.first(jpeg.size() / 2), PhotoProblem::Truncated},
        {"jpeg declaring more rows than its data", declaring(jpeg, 1600, 6000),
         PhotoProblem::Truncated},
        {"jpeg with its last scan 300 times",
         withLastScanRepeated(written(quadrants(1600, 1200), "jpeg", true), 300),
         PhotoProblem::TooManyScans},
        {"jpeg signature then noise",
         QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) + QByteArray(3000, '\x5A'),
         PhotoProblem::Damaged},
        {"png cut in half", png.first(png.size() / 2), PhotoProblem::Damaged},
        {"heic cut in half", heic.first(heic.size() / 2), PhotoProblem::Damaged},
        {"heic declaring 40000 x 30000", heicDeclaring(heic, 40000, 30000), PhotoProblem::TooLarge},
        {"heic declaring less than its stream holds", heicDeclaring(heic, 64, 48),
         PhotoProblem::Damaged},
        {"a gif", QByteArray("GIF89a\x01\0\x01\0\0\0\0;", 14), PhotoProblem::NotAPhoto},
    };
    for (const Case& c : cases) {
        const Shrunk s =
            shrink(c.bytes, withSide(photoSize::kSmall), {}, QStringLiteral("bad.jpg"));
        EXPECT_EQ(s.result.outcome, ShrinkOutcome::SendOriginal) << c.name;
        EXPECT_EQ(s.result.problem, c.problem) << c.name;
        EXPECT_EQ(s.result.byteSize, c.bytes.size()) << c.name;
        EXPECT_TRUE(s.output.isEmpty()) << c.name;
        // Every note must name the file, inside the corner brackets, and end with the fixed phrase
        // checked on the next line.
        EXPECT_TRUE(s.result.note.contains(QStringLiteral("「bad.jpg」"))) << c.name;
        EXPECT_TRUE(s.result.note.contains(QStringLiteral("元のファイルのまま送ります"))) << c.name;
    }
}

TEST(ShrinkHostile, damagedJpegStillLosesItsPosition) {
    const QByteArray jpeg = withExif(written(quadrants(1600, 1200), "jpeg"), cameraExif(1, true));
    // Cutting the file to two thirds keeps the Exif at its head intact while the scan ends early.
    const QByteArray cut = jpeg.first(jpeg.size() * 2 / 3);
    const Shrunk s = shrink(cut, withSide(photoSize::kSmall));
    // Decoding fails with Truncated, yet the result is Written rather than SendOriginal. The
    // position is still removed from an output whose scan data is the cut file's own.
    ASSERT_EQ(s.result.outcome, ShrinkOutcome::Written);
    EXPECT_FALSE(s.result.shrunk);
    EXPECT_EQ(s.result.problem, PhotoProblem::Truncated);
    EXPECT_EQ(scanData(s.output), scanData(cut));
    EXPECT_EQ(gpsKeys(s.output), 0);
    EXPECT_TRUE(s.result.note.contains(QStringLiteral("位置情報")));
}

TEST(ShrinkFile, whatCannotBeReadIsNamed) {
    QTemporaryDir dir;
    QByteArray output;
    QBuffer out(&output);
    out.open(QIODevice::WriteOnly);
    // One path that does not exist and one that is a directory. Both must be Unreadable, and both
    // must share one output buffer that stays empty.
    for (const QString& path : {dir.filePath(QStringLiteral("gone.jpg")), dir.path()}) {
        const ShrinkResult r = shrinkPhoto(path, {}, out);
        EXPECT_EQ(r.outcome, ShrinkOutcome::Unreadable);
        EXPECT_TRUE(r.note.contains(path)) << r.note.toStdString();
    }
    EXPECT_TRUE(output.isEmpty());
}

TEST(ShrinkFile, failedWriteIsReported) {
    const QByteArray jpeg = written(quadrants(1600, 1200), "jpeg");
    // Opened read-only, so every write the shrink makes to it fails. This must come back as
    // OutputFailed with a note.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    const ShrinkResult r =
        shrinkPhotoData(jpeg, QStringLiteral("a.jpg"), withSide(photoSize::kSmall), readOnly);
    EXPECT_EQ(r.outcome, ShrinkOutcome::OutputFailed);
    EXPECT_FALSE(r.note.isEmpty());
}

int main(int argc, char* argv[]) {
    // Built before any test runs, so that Qt has an application object in place for the image
    // reading the tests do.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
