// The photo benchmark's two tools (bench/photo_shrink.sh runs them):
//   photo_shrink make WIDTH HEIGHT SEED OUT.jpg
//       writes a photo-like JPEG at quality 92: smooth light across the frame, a few soft shapes
//       and grain, so that the codec has about as much to do as with a phone's photo;
//   photo_shrink shrink LONGSIDE OUTDIR FILE...
//       makes each file ready to send as the program does (shrinkPhoto, position left out), one
//       after the other in this process, writing OUTDIR/<name>.jpg; with no file it only starts,
//       which gives the idle memory to measure against.

#include "PhotoShrink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <cstdio>

namespace {

int make(int width, int height, quint32 seed, const QString& path) {
    QImage photo(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    const int tint = int(random.bounded(60));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(17)) - 8;
            row[x] = qRgb(qBound(0, 60 + tint + x * 150 / width + grain, 255),
                          qBound(0, 90 + y * 120 / height + grain, 255),
                          qBound(0, 200 - y * 140 / height + grain, 255));
        }
    }
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 120 + int(random.bounded(100)),
                                         80 + int(random.bounded(170)), 160));
        const int w = width / 20 + int(random.bounded(width / 4));
        painter.drawEllipse(int(random.bounded(width)) - w / 2, int(random.bounded(height)) - w / 2,
                            w, w * 2 / 3);
    }
    painter.end();
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    if (!writer.write(photo)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

int shrink(int longSide, const QString& outDir, const QStringList& files) {
    fumikura::ShrinkOptions options;
    options.longSide = longSide;
    int failed = 0;
    for (const QString& path : files) {
        QFile out(QDir(outDir).filePath(QFileInfo(path).completeBaseName() + ".jpg"));
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
            return 1;
        }
        const fumikura::ShrinkResult r = fumikura::shrinkPhoto(path, options, out);
        if (r.outcome != fumikura::ShrinkOutcome::Written || !r.shrunk) {
            std::fprintf(stderr, "%s: not shrunk: %s\n", qPrintable(path), qPrintable(r.note));
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 5 && args[0] == "make")
        return make(args[1].toInt(), args[2].toInt(), args[3].toUInt(), args[4]);
    if (args.size() >= 3 && args[0] == "shrink")
        return shrink(args[1].toInt(), args[2], args.mid(3));
    std::fprintf(stderr, "usage: photo_shrink make WIDTH HEIGHT SEED OUT.jpg\n"
                         "       photo_shrink shrink LONGSIDE OUTDIR [FILE...]\n");
    return 2;
}
