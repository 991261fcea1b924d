#!/usr/bin/env bash
# Photos shrunk for a mail, beside libvips' vipsthumbnail and ImageMagick's convert -resize on the
# same files in one run: ten 12-megapixel JPEGs (4032 × 3024, as a phone takes them, with Exif:
# camera, date, GPS position, half of them turned by their orientation) and two HEIC of the same
# size, each tool making every file 1600 pixels on the long side at JPEG quality 85. Each tool is
# run once to warm the file cache, then timed RUNS times; the wall time of the fastest run and
# the largest peak resident memory (/usr/bin/time -v) are shown. "idle" is photo_shrink started
# with no file: the memory a shrink adds is its peak less that.
# Usage: bench/photo_shrink.sh [build folder] [runs]
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-3}
tool=$build/bench/photo_shrink
# Debian's ImageMagick itself, whatever else is first on the PATH as "convert".
magick=/usr/bin/convert-im6.q16
for needed in "$tool" /usr/bin/time vipsthumbnail heif-enc exiv2 "$magick"; do
    command -v "$needed" >/dev/null || { echo "missing: $needed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos"

echo "Making the photos…" >&2
for i in $(seq 1 12); do
    photo=$work/photos/IMG_$((1000 + i)).jpg
    "$tool" make 4032 3024 "$i" "$photo"
    orientation=$((i % 2 ? 1 : 6))
    exiv2 -k -M"set Exif.Image.Make Fumikura Bench" -M"set Exif.Image.Model FB-12" \
        -M"set Exif.Photo.DateTimeOriginal 2024:05:03 10:$((10 + i)):00" \
        -M"set Exif.Image.Orientation $orientation" \
        -M"set Exif.GPSInfo.GPSLatitudeRef N" -M"set Exif.GPSInfo.GPSLatitude 35/1 39/1 2916/100" \
        -M"set Exif.GPSInfo.GPSLongitudeRef E" \
        -M"set Exif.GPSInfo.GPSLongitude 139/1 44/1 2892/100" mo "$photo"
done
for i in 11 12; do
    heif-enc -q 60 -o "$work/photos/IMG_$((1000 + i)).heic" "$work/photos/IMG_$((1000 + i)).jpg" >/dev/null
    rm "$work/photos/IMG_$((1000 + i)).jpg"
done
mapfile -t jpegs < <(ls "$work"/photos/*.jpg)
mapfile -t heics < <(ls "$work"/photos/*.heic)
files=("${jpegs[@]}" "${heics[@]}")
echo "${#jpegs[@]} JPEG ($(du -ch "${jpegs[@]}" | tail -1 | cut -f1)), ${#heics[@]} HEIC ($(du -ch "${heics[@]}" | tail -1 | cut -f1))"

# measure NAME COMMAND…: one warm-up, then RUNS timed runs; prints the best wall time in seconds,
# the CPU time of that run, and the largest peak RSS in MB.
measure() {
    local name=$1
    shift
    "$@" >/dev/null 2>&1
    local best="" cpu="" peak=0
    for _ in $(seq 1 "$runs"); do
        /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
        local wall user sys rss
        wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$work/time")
        user=$(awk -F': ' '/User time/ {print $2}' "$work/time")
        sys=$(awk -F': ' '/System time/ {print $2}' "$work/time")
        rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
        if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN {exit !(a < b)}'; then
            best=$wall
            cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%.2f", u + s}')
        fi
        ((rss > peak)) && peak=$rss
    done
    printf '%-34s %8.2f s %8s s CPU %8d MB peak\n' "$name" "$best" "$cpu" $((peak / 1024))
}

# ImageMagick takes one file a call: one shell runs them all, and time reports the largest.
magick_all() {
    local out=$1
    shift
    for f in "$@"; do
        "$magick" "$f" -auto-orient -resize 1600x1600 -quality 85 "$out/$(basename "${f%.*}").jpg"
    done
}
export -f magick_all
export magick

mkdir -p "$work/ours" "$work/vips" "$work/magick" "$work/idle"
printf '%-34s %10s %14s %15s\n' "" "wall" "" "memory"
for set in all jpeg heic; do
    case $set in
    all) chosen=("${files[@]}") label="10 JPEG + 2 HEIC" ;;
    jpeg) chosen=("${jpegs[@]}") label="10 JPEG" ;;
    heic) chosen=("${heics[@]}") label="2 HEIC" ;;
    esac
    echo "— $label → 1600 px"
    measure "photo_shrink (Fumikura)" "$tool" shrink 1600 "$work/ours" "${chosen[@]}"
    measure "vipsthumbnail -s 1600" vipsthumbnail -s 1600 -o "$work/vips/%s.jpg[Q=85]" "${chosen[@]}"
    measure "convert -resize 1600x1600" bash -c 'magick_all "$@"' _ "$work/magick" "${chosen[@]}"
done
measure "photo_shrink idle (no file)" "$tool" shrink 1600 "$work/idle"

# What came out of ours: sizes, and that the position is gone while the date stays.
sample=$work/ours/IMG_1002.jpg
echo "photo_shrink's output: $(du -ch "$work"/ours/*.jpg | tail -1 | cut -f1) for ${#files[@]} files;" \
    "IMG_1002: $(exiv2 -g Exif.Photo.PixelXDimension -Pv "$sample") × $(exiv2 -g Exif.Photo.PixelYDimension -Pv "$sample")," \
    "GPS tags: $(exiv2 -g GPS -Pk "$sample" 2>/dev/null | wc -l)," \
    "taken $(exiv2 -g Exif.Photo.DateTimeOriginal -Pv "$sample")"
