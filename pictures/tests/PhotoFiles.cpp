/*
 * Test helpers that build photos whose content and metadata are known, then read them back.
 * quadrants paints four colours, so a picture's turn or flip shows where each colour lands.
 * storedFor turns an upright picture into the layout a camera stores for an Exif orientation.
 * cameraExif, tiffOf, withExif and withXmpLocation write metadata through Exiv2, and heicOf
 * encodes through libheif. exifOf, xmpOf, gpsKeys, exifValue and scanData read the results back.
 * Failures in written, heicOf and its heif_error checks throw std::runtime_error.
 */
#include "PhotoFiles.h"

#include <QBuffer>
#include <QImageWriter>
#include <array>
#include <exiv2/exiv2.hpp>
#include <stdexcept>

namespace fumikura::testing {

// at() throws std::out_of_range for any quadrant outside 0 to 3. Each pair of the four colours
// differs by far more than quadrantOf's tolerance.
QColor quadrantColour(int quadrant) {
    static const std::array<QColor, 4> colours = {QColor(220, 30, 30), QColor(30, 200, 40),
                                                  QColor(30, 40, 220), QColor(240, 220, 30)};
    return colours.at(size_t(quadrant));
}

QImage quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The right half adds 1 and the bottom half adds 2. For a width of 5, width / 2 is 2,
            // so columns 2 to 4 count as right: an odd side gives the right or bottom half the
            // extra row.
            const int quadrant = (x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0);
            image.setPixel(x, y, quadrantColour(quadrant).rgb());
        }
    }
    return image;
}

int quadrantOf(QColor colour) {
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const QColor q = quadrantColour(quadrant);
        // The colour matches when the summed channel differences stay under 60, which allows for
        // lossy coding and smoothing. Grey 128 is far from all four colours and gives -1.
        if (std::abs(q.red() - colour.red()) + std::abs(q.green() - colour.green()) +
                std::abs(q.blue() - colour.blue()) <
            60)
            return quadrant;
    }
    return -1;
}

std::array<int, 4> quadrantsSeen(const QImage& image) {
    const int w = image.width(), h = image.height();
    // Each sample lies at the centre of a quadrant, a quarter of the side from the border, where
    // scaling has not blended neighbouring colours.
    return {quadrantOf(image.pixelColor(w / 4, h / 4)),
            quadrantOf(image.pixelColor(3 * w / 4, h / 4)),
            quadrantOf(image.pixelColor(w / 4, 3 * h / 4)),
            quadrantOf(image.pixelColor(3 * w / 4, 3 * h / 4))};
}

// Stored pixel (x, y) takes upright pixel (u, v). Orientations 5 to 8 swap width and height, and 1
// or any value outside 2 to 8 copies the picture unchanged. For example, orientation 6 with a 4 by
// 3 upright picture gives a 3 by 4 stored one, and stored (0, 0) takes upright (W-1-0, 0) = (3,
// 0), its top-right corner.
QImage storedFor(const QImage& upright, int orientation) {
    const int W = upright.width(), H = upright.height();
    const bool swapped = orientation >= 5;
    QImage stored(swapped ? H : W, swapped ? W : H, QImage::Format_RGB32);
    for (int y = 0; y < stored.height(); ++y) {
        for (int x = 0; x < stored.width(); ++x) {
            int u = x, v = y;
            switch (orientation) {
            case 2:
                u = W - 1 - x;
                v = y;
                break;
            case 3:
                u = W - 1 - x;
                v = H - 1 - y;
                break;
            case 4:
                u = x;
                v = H - 1 - y;
                break;
            case 5:
                u = y;
                v = x;
                break;
            case 6:
                u = W - 1 - y;
                v = x;
                break;
            case 7:
                u = W - 1 - y;
                v = H - 1 - x;
                break;
            case 8:
                u = y;
                v = H - 1 - x;
                break;
            default:
                break;
            }
            stored.setPixel(x, y, upright.pixel(u, v));
        }
    }
    return stored;
}

// The date, make and model come from constants in PhotoFiles.h. FNumber is the rational 18/10.
Exiv2::ExifData cameraExif(int orientation, bool withGps) {
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = kMake;
    exif["Exif.Image.Model"] = kModel;
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.DateTimeOriginal"] = kDateTaken;
    exif["Exif.Photo.FNumber"] = Exiv2::Rational(18, 10);
    // Latitude and longitude each hold three unsigned rationals: degrees, minutes and seconds.
    // Each is built as one value and added under its key, beside the N and E reference letters.
    if (withGps) {
        exif["Exif.GPSInfo.GPSVersionID"] = "2 3 0 0";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        Exiv2::Value::AutoPtr latitude = Exiv2::Value::create(Exiv2::unsignedRational);
        latitude->read("35/1 39/1 2916/100");
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), latitude.get());
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        Exiv2::Value::AutoPtr longitude = Exiv2::Value::create(Exiv2::unsignedRational);
        longitude->read("139/1 44/1 2892/100");
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), longitude.get());
    }
    return exif;
}

// Encodes the Exif as a little-endian TIFF structure, the form heicOf takes for exifTiff.
QByteArray tiffOf(const Exiv2::ExifData& exif) {
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

// Qt's image writer encodes at quality 92. progressive asks for progressive scans where the format
// has them, and any failure throws with the writer's message.
QByteArray written(const QImage& picture, const char* format, bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(92);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(picture))
        throw std::runtime_error("cannot write the picture: " + writer.errorString().toStdString());
    return bytes;
}

namespace {

// Exiv2 reads the file from memory, and the existing metadata is read first. Setters then start
// from it, and readers see it.
Exiv2::Image::AutoPtr opened(const QByteArray& file) {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(file.constData()), long(file.size()));
    image->readMetadata();
    return image;
}

// After writeMetadata the image's in-memory io holds the rewritten file. It is read whole from its
// start, as the position may be left elsewhere.
QByteArray bytesOf(Exiv2::Image& image) {
    Exiv2::BasicIo& io = image.io();
    io.open();
    QByteArray out(qsizetype(io.size()), Qt::Uninitialized);
    io.seek(0, Exiv2::BasicIo::beg);
    io.read(reinterpret_cast<Exiv2::byte*>(out.data()), long(out.size()));
    io.close();
    return out;
}

} // namespace

// Replaces the whole Exif with the given data; the file's XMP and pixels are kept as read.
QByteArray withExif(const QByteArray& file, const Exiv2::ExifData& exif) {
    Exiv2::Image::AutoPtr image = opened(file);
    image->setExifData(exif);
    image->writeMetadata();
    return bytesOf(*image);
}

// Adds XMP latitude and longitude in XMP's degree-and-minute form to any XMP already there. A
// rating, whose name holds no "GPS", is added beside them.
QByteArray withXmpLocation(const QByteArray& file) {
    Exiv2::Image::AutoPtr image = opened(file);
    Exiv2::XmpData xmp = image->xmpData();
    xmp["Xmp.exif.GPSLatitude"] = "35,39.486N";
    xmp["Xmp.exif.GPSLongitude"] = "139,44.482E";
    xmp["Xmp.xmp.Rating"] = "4";
    image->setXmpData(xmp);
    image->writeMetadata();
    return bytesOf(*image);
}

Exiv2::ExifData exifOf(const QByteArray& file) {
    return opened(file)->exifData();
}

Exiv2::XmpData xmpOf(const QByteArray& file) {
    return opened(file)->xmpData();
}

// Counts every Exif and XMP key whose name holds "GPS", the rule LocationInFile describes, so 0
// means neither block names a position.
int gpsKeys(const QByteArray& file) {
    Exiv2::Image::AutoPtr image = opened(file);
    int count = 0;
    for (const Exiv2::Exifdatum& datum : image->exifData())
        count += datum.key().find("GPS") != std::string::npos;
    for (const Exiv2::Xmpdatum& datum : image->xmpData())
        count += datum.key().find("GPS") != std::string::npos;
    return count;
}

// Gives the empty string for a missing key, the same as for a key whose value prints empty.
std::string exifValue(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? std::string() : it->toString();
}

namespace {

// The picture is converted to 8-bit interleaved RGB and copied row by row, since the QImage's line
// length and the heif plane's stride may differ. The caller releases the heif_image returned.
heif_image* heifImageOf(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                      &image);
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    return image;
}

void check(heif_error error, const char* what) {
    if (error.code != heif_error_Ok)
        throw std::runtime_error(std::string(what) + ": " + error.message);
}

// libheif's writer callback: it appends what libheif hands it to the QByteArray passed to
// heif_context_write as its userdata, and reports success.
heif_error appendTo(heif_context*, const void* data, size_t size, void* out) {
    static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

// Encodes HEVC at lossy quality 90, and the orientation given goes in through the encoding
// options. A thumbnail is added only when given, and Exif only when exifTiff is not empty, both
// tied to the primary picture's handle. Without an HEVC encoder in libheif this throws "no HEVC
// encoder".
QByteArray heicOf(const QImage& picture, const QByteArray& exifTiff, heif_orientation orientation,
                  const QImage& thumbnail) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    check(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder),
          "no HEVC encoder");
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* image = heifImageOf(picture);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = orientation;
    heif_image_handle* handle = nullptr;
    check(heif_context_encode_image(context, image, encoder, options, &handle), "encode");
    if (!thumbnail.isNull()) {
        // Stored as the primary picture's thumbnail; libheif scales it to one pixel less than
        // its own size, as it takes only what it makes smaller.
        heif_image* small = heifImageOf(thumbnail);
        heif_image_handle* thumbHandle = nullptr;
        check(heif_context_encode_thumbnail(context, small, handle, encoder, options,
                                            std::max(thumbnail.width(), thumbnail.height()) - 1,
                                            &thumbHandle),
              "encode the thumbnail");
        if (thumbHandle)
            heif_image_handle_release(thumbHandle);
        heif_image_release(small);
    }
    if (!exifTiff.isEmpty())
        check(heif_context_add_exif_metadata(context, handle, exifTiff.constData(),
                                             int(exifTiff.size())),
              "add Exif");
    QByteArray out;
    // Version 1 of the heif_writer struct, with appendTo as its write function.
    heif_writer writer{1, appendTo};
    check(heif_context_write(context, &writer, &out), "write");
    heif_encoding_options_free(options);
    heif_image_handle_release(handle);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

// Everything from the first FF DA start-of-scan marker to the end, or empty where there is none.
// Comparing two JPEGs this way shows whether the scans were copied byte for byte while the
// segments before them changed.
QByteArray scanData(const QByteArray& jpeg) {
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    return scan < 0 ? QByteArray() : jpeg.sliced(scan);
}

} // namespace fumikura::testing
