#pragma once

#include <QByteArrayView>
#include <QSize>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace fumikura {

// One marker segment of a JPEG before its first scan: from the end of the segment before it
// (stray bytes and fill bytes included, so that the segments and the start-of-image marker cover
// the bytes before the scan exactly) to the end of its payload.
struct JpegSegment {
    quint8 marker = 0;
    qsizetype start = 0;   // where the segment's bytes begin
    qsizetype payload = 0; // where its payload begins, after the two length bytes
    qsizetype end = 0;     // one past its last byte
    qsizetype payloadSize() const { return end - payload; }
};

// Where the parts of a JPEG lie. The entropy-coded picture data, the scans' headers and the tables
// between the scans lie in [scanStart, imageEnd); what follows imageEnd (another JPEG appended by
// a multi-picture writer, or anything else) is the trailer.
struct JpegLayout {
    std::vector<JpegSegment> segments; // the segments before the first start-of-scan marker
    qsizetype scanStart = 0;           // the first start-of-scan marker (with any bytes before it)
    qsizetype imageEnd = 0;            // one past the end-of-image marker, or the file's size
    bool complete = false;             // the end-of-image marker was found
    int scans = 0;                     // start-of-scan markers before imageEnd
};

// Walks `jpeg` from its start-of-image marker to its first start-of-scan marker and on through the
// scans to the end-of-image marker. Empty when it does not start with a start-of-image marker, a
// segment's length is less than 2 or runs past the end, or no scan starts. Never reads outside
// `jpeg`.
std::optional<JpegLayout> walkJpeg(QByteArrayView jpeg);

// The picture's size as its first start-of-frame segment declares it (width, then height); the
// invalid size when there is none or it is too short.
QSize jpegFrameSize(QByteArrayView jpeg, const JpegLayout& layout);

// The payload signatures of the APP1 segments that hold metadata.
inline constexpr QByteArrayView kExifSignature("Exif\0", 5); // then a pad byte
inline constexpr QByteArrayView kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
inline constexpr QByteArrayView kExtendedXmpSignature("http://ns.adobe.com/xmp/extension/\0", 35);

} // namespace fumikura
