#!/usr/bin/env bash
# Writes the seed corpora of the photo_metadata and heif_boxes fuzz targets into corpus/: tiny
# photos as cameras and phones write them (ImageMagick for the pictures, Exiv2's command line for
# the Exif with orientation and GPS position and the XMP, heif-enc for HEIC), and the bare Exif
# (TIFF) and XMP blocks taken out of them. Run it from any folder; it replaces the files it writes
# and leaves others alone.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
meta=$here/corpus/photo_metadata
heif=$here/corpus/heif_boxes
mkdir -p "$meta" "$heif"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
magick=/usr/bin/convert-im6.q16

camera() {
    exiv2 -k -M"set Exif.Image.Make Seed" -M"set Exif.Image.Model S-1" \
        -M"set Exif.Photo.DateTimeOriginal 2024:05:03 10:15:42" \
        -M"set Exif.Image.Orientation 6" "$@"
}
gps() {
    exiv2 -k -M"set Exif.GPSInfo.GPSLatitudeRef N" -M"set Exif.GPSInfo.GPSLatitude 35/1 39/1 2916/100" \
        -M"set Exif.GPSInfo.GPSLongitudeRef E" -M"set Exif.GPSInfo.GPSLongitude 139/1 44/1 2892/100" \
        -M"set Xmp.exif.GPSLatitude 35,39.486N" -M"set Xmp.xmp.Rating 4" "$@"
}

"$magick" -size 16x12 gradient:red-blue -quality 80 -strip "$work/plain.jpg"
cp "$work/plain.jpg" "$meta/jpeg-plain"
cp "$work/plain.jpg" "$work/gps.jpg"
camera mo "$work/gps.jpg"
gps mo "$work/gps.jpg"
cp "$work/gps.jpg" "$meta/jpeg-exif-xmp-gps"
"$magick" -size 16x12 -interlace JPEG gradient:green-white -quality 80 -strip "$work/progressive.jpg"
camera mo "$work/progressive.jpg"
cp "$work/progressive.jpg" "$meta/jpeg-progressive-exif"

"$magick" -size 16x12 gradient:red-blue -strip "$work/gps.png"
camera mo "$work/gps.png"
gps mo "$work/gps.png"
cp "$work/gps.png" "$meta/png-exif-xmp-gps"

# The bare blocks: the first APP1 Exif segment's TIFF structure, and the XMP packet after four
# bytes (the target reads XMP from the fifth byte on).
/usr/bin/python3 - "$work/gps.jpg" "$meta" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pos = 2
while pos + 4 <= len(data) and data[pos] == 0xFF:
    marker, length = data[pos + 1], struct.unpack(">H", data[pos + 2:pos + 4])[0]
    payload = data[pos + 4:pos + 2 + length]
    if marker == 0xE1 and payload.startswith(b"Exif\0\0"):
        open(sys.argv[2] + "/exif-tiff-gps", "wb").write(payload[6:])
    if marker == 0xE1 and payload.startswith(b"http://ns.adobe.com/xap/1.0/\0"):
        open(sys.argv[2] + "/xmp-packet-gps", "wb").write(b"XMP:" + payload[29:])
    if marker == 0xDA:
        break
    pos += 2 + length
PY

"$magick" -size 32x24 gradient:red-blue "$work/small.png"
heif-enc -q 30 -o "$work/small.heic" "$work/small.png" >/dev/null
cp "$work/small.heic" "$heif/heic-32x24"
heif-enc -q 30 -o "$work/gps.heic" "$work/gps.jpg" >/dev/null
cp "$work/gps.heic" "$heif/heic-exif-gps"
ls -l "$meta" "$heif"
