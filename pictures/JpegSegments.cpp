#include "JpegSegments.h"

#include <QtEndian>

namespace fumikura {
namespace {

quint8 at(QByteArrayView bytes, qsizetype pos) {
    return quint8(bytes[pos]);
}

// Markers that stand alone, without a length: TEM, RST0 to RST7, SOI, EOI.
bool standsAlone(quint8 marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9);
}

// The position after the entropy-coded data that starts at `pos`: the first 0xFF that begins a
// marker, neither a stuffed zero byte nor a restart marker. The size of `bytes` when it runs out.
qsizetype skipEntropyData(QByteArrayView bytes, qsizetype pos) {
    const qsizetype size = bytes.size();
    while (pos < size) {
        if (at(bytes, pos) != 0xFF) {
            ++pos;
            continue;
        }
        if (pos + 1 >= size)
            return size;
        const quint8 next = at(bytes, pos + 1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (next == 0xFF) { // a fill byte before a marker
            ++pos;
            continue;
        }
        return pos;
    }
    return size;
}

} // namespace

std::optional<JpegLayout> walkJpeg(QByteArrayView jpeg) {
    const qsizetype size = jpeg.size();
    if (size < 4 || at(jpeg, 0) != 0xFF || at(jpeg, 1) != 0xD8)
        return std::nullopt;
    JpegLayout layout;
    qsizetype pos = 2;
    bool inScans = false;
    for (;;) {
        // Stray bytes, then fill bytes, before the next marker.
        const qsizetype start = pos;
        while (pos < size && at(jpeg, pos) != 0xFF)
            ++pos;
        while (pos + 1 < size && at(jpeg, pos + 1) == 0xFF)
            ++pos;
        if (pos + 1 >= size)
            break; // the file ends without an end-of-image marker
        const quint8 marker = at(jpeg, pos + 1);
        pos += 2;
        if (marker == 0xD9) {
            if (!inScans)
                return std::nullopt; // an image without a scan
            layout.imageEnd = pos;
            layout.complete = true;
            return layout;
        }
        if (standsAlone(marker) || marker == 0x00) {
            if (!inScans)
                layout.segments.push_back({marker, start, pos, pos});
            continue;
        }
        if (pos + 2 > size)
            break;
        const qsizetype length = qFromBigEndian<quint16>(jpeg.data() + pos);
        if (length < 2 || length > size - pos) {
            if (!inScans)
                return std::nullopt;
            break;
        }
        if (marker == 0xDA) {
            if (!inScans)
                layout.scanStart = start;
            inScans = true;
            ++layout.scans;
        }
        if (!inScans)
            layout.segments.push_back({marker, start, pos + 2, pos + length});
        pos += length;
        if (marker == 0xDA)
            pos = skipEntropyData(jpeg, pos);
    }
    if (!inScans)
        return std::nullopt;
    layout.imageEnd = size;
    return layout;
}

QSize jpegFrameSize(QByteArrayView jpeg, const JpegLayout& layout) {
    for (const JpegSegment& segment : layout.segments) {
        const quint8 m = segment.marker;
        // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC), which share the range.
        if (m < 0xC0 || m > 0xCF || m == 0xC4 || m == 0xC8 || m == 0xCC)
            continue;
        if (segment.payloadSize() < 5)
            return QSize();
        const uchar* p = reinterpret_cast<const uchar*>(jpeg.data() + segment.payload);
        return QSize(qFromBigEndian<quint16>(p + 3), qFromBigEndian<quint16>(p + 1));
    }
    return QSize();
}

} // namespace fumikura
