// The cost of the preview's picture of a phone-sized photo: a 4000 × 3000 JPEG at quality 90,
// loaded as the preview loads it (fitted into its 457 × 289 area, and into 914 × 578 for a screen
// at 200 %), beside a full-size decode of the same file by Qt's reader, and beside the preview's
// own load at full size. The photo is made once per process, before anything is timed: a
// gradient with noise, so that the decoder has about as much to do as with a real photograph.

#include "PictureFile.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

QString photoPath;

QString writePhoto(const QTemporaryDir& dir) {
    const int width = 4000, height = 3000;
    QImage photo(width, height, QImage::Format_RGB32);
    QRandomGenerator noise(20261213);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(noise.bounded(48)) - 24;
            row[x] = qRgb(qBound(0, x * 255 / width + grain, 255),
                          qBound(0, y * 255 / height + grain, 255), qBound(0, 128 + grain, 255));
        }
    }
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (!writer.write(photo))
        throw std::runtime_error("cannot write the photo: " + writer.errorString().toStdString());
    return path;
}

void fullSizeDecodeByQt(benchmark::State& state) {
    for (auto _ : state) {
        QImageReader reader(photoPath, "jpeg");
        const QImage picture = reader.read();
        if (picture.size() != QSize(4000, 3000))
            state.SkipWithError("the full-size decode failed");
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(fullSizeDecodeByQt)->Unit(benchmark::kMillisecond)->UseRealTime();

// `state.range(0)`: the screen's device pixels to a device-independent one, 1 or 2; 0 for the
// picture at its own size (no area to fit).
void previewLoad(benchmark::State& state) {
    fumikura::PictureRequest request;
    if (state.range(0) > 0) {
        request.fitWithin = QSize(457, 289);
        request.devicePixelRatio = qreal(state.range(0));
    }
    for (auto _ : state) {
        const QImage picture = fumikura::loadPicture(photoPath, request);
        if (picture.isNull())
            state.SkipWithError("the preview's load failed");
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(previewLoad)
    ->ArgName("fitted_at_ratio")
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Qt's JPEG reader is a plug-in, found through the application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QTemporaryDir dir;
    photoPath = writePhoto(dir);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
