// The cost of the reading conversion: one click of the main window's conversion button (a new
// converter opened, a selection of two and a half lines converted, the converter closed), and
// the conversion of 1 MB of everyday text in one call. The dictionary is loaded once per process,
// before the first measurement, as it is loaded once per run of the program.
// bench/lang_throughput.sh sets the 1 MB beside MeCab's own command line.

#include "MecabReading.h"

#include <QFile>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

// Two and a half lines of the body editor, as the red note on the main window allows.
const QString kSelection =
    QStringLiteral("拝啓　新緑の候、皆様にはますますご健勝のこととお慶び申し上げます。\n"
                   "さて、先日は結構なお品をお送りいただき、誠にありがとうございました。\n"
                   "11月3日の会には、家族3人で伺います。");

// About 1 MB (UTF-8) of the evaluation set's texts, repeated.
QString oneMegabyte() {
    QFile file(QStringLiteral(FUMIKURA_READING_SET));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the evaluation set");
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            lines.append(QString::fromUtf8(line.left(line.indexOf('\t'))));
    QString text;
    for (int i = 0; text.toUtf8().size() < (1 << 20); ++i)
        text += lines.at(i % lines.size()) + u'\n';
    return text;
}

void oneClick(benchmark::State& state) {
    for (auto _ : state) {
        fumikura::MecabReadingConverter converter;
        converter.open();
        benchmark::DoNotOptimize(converter.phonetic(kSelection, 1, -1));
        converter.close();
    }
}
BENCHMARK(oneClick)->Unit(benchmark::kMillisecond);

void oneMegabyteInOneCall(benchmark::State& state) {
    const QString text = oneMegabyte();
    fumikura::MecabReadingConverter converter;
    converter.open();
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.phonetic(text, 1, -1));
    converter.close();
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(oneMegabyteInOneCall)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Load the shared dictionary before anything is timed.
    fumikura::MecabReadingConverter warm;
    warm.open();
    warm.close();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
