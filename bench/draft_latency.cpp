// Key-to-screen latency of the main window's body holding a large letter, with the draft kept
// (the program as it is) and without (the draft keeper cut off from the window's changes).
//
// The real Form3 on the display Qt is given (Xvfb through xcb, or offscreen): keys are posted to
// the body at random moments, as the window system delivers them, so that a key that arrives while
// the UI thread takes a draft's snapshot waits for it; each key's latency runs from the moment it
// was posted to the end of the body's next paint. The draft goes to a temporary folder.
//
// Usage: draft_latency [keys with each setting, default 120] [body in MB of UTF-8, default 1]
// Prints one line per run and the snapshot's cost on the UI thread.

#include "DraftKeeper.h"
#include "Form3.h"
#include "Look.h"
#include "RichTextBox.h"
#include "TestPlatform.h"
#include "WindowSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace fumikura;

namespace {

// Times the end of each paint of the body's viewport: the paint is run inside the filter.
class PaintClock : public QObject {
public:
    explicit PaintClock(QWidget* viewport) : viewport_(viewport) {
        viewport_->installEventFilter(this);
    }
    qint64 lastPaintEnd = -1; // nanoseconds on `clock`
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (target != viewport_ || event->type() != QEvent::Paint || inside_)
            return false;
        inside_ = true;
        QCoreApplication::sendEvent(viewport_, event);
        inside_ = false;
        lastPaintEnd = clock.nsecsElapsed();
        return true;
    }

private:
    QWidget* viewport_;
    bool inside_ = false;
};

struct Summary {
    double median, p95, p99, max;
};

Summary summarize(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * v.size()))]; };
    return {at(0.5), at(0.95), at(0.99), v.back()};
}

QString largeBody(double megabytes) {
    // Lines of Japanese prose, as a long letter has them.
    const QString line = QStringLiteral(
        "拝啓　時下ますますご清栄のこととお慶び申し上げます。平素は格別のご高配を賜り、"
        "厚く御礼申し上げます。さて、このたびの件につきまして");
    QString body;
    const qsizetype target = qsizetype(megabytes * 1024 * 1024);
    while (body.toUtf8().size() < target)
        for (int i = 0; i < 200; ++i)
            body += line + u'\n';
    return body;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installLook(app);
    const int keys = argc > 1 ? std::atoi(argv[1]) : 120;
    const double megabytes = argc > 2 ? std::atof(argv[2]) : 1.0;

    testing::TestPlatform platform;
    WindowSet windows(platform);
    Form3& form = windows.show<Form3>();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    const QString body = largeBody(megabytes);
    form.RichTextBox1->replaceText(body);
    // The user writes in the middle of the letter, at the end of a line.
    form.RichTextBox1->setFocus();
    QTextCursor cursor = form.RichTextBox1->textCursor();
    cursor.setPosition(body.size() / 2);
    cursor.movePosition(QTextCursor::EndOfBlock);
    form.RichTextBox1->setTextCursor(cursor);
    form.RichTextBox1->centerCursor();
    QTest::qWait(1500); // the first draft of the large body is written

    // The snapshot the keeper takes on the UI thread, timed alone.
    std::vector<double> snapshots;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        const QString copy = form.RichTextBox1->text() + form.Text1->text() + form.Text5->text();
        snapshots.push_back(t.nsecsElapsed() / 1e6);
        if (copy.isEmpty())
            return 1;
    }
    const Summary snap = summarize(snapshots);
    std::printf("body: %.2f MB UTF-8, %lld characters; snapshot on the UI thread: median %.2f ms, "
                "max %.2f ms\n",
                body.toUtf8().size() / 1048576.0, static_cast<long long>(body.size()), snap.median,
                snap.max);

    auto* keeper = form.findChild<DraftKeeper*>(QStringLiteral("drafts"));
    PaintClock paints(form.RichTextBox1->viewport());
    paints.clock.start();
    std::mt19937 random(14);
    std::uniform_int_distribution<int> gap(30, 900);

    std::vector<double> all[2];
    for (int run = 0; run < 4; ++run) {
        const bool drafts = run % 2 == 1;
        // Without drafts the keeper hears of no change; with them it is connected as built.
        if (!drafts) {
            QObject::disconnect(form.Text1, nullptr, keeper, nullptr);
            QObject::disconnect(form.Text5, nullptr, keeper, nullptr);
            QObject::disconnect(form.RichTextBox1, nullptr, keeper, nullptr);
        } else {
            const auto changed = [keeper] { keeper->changed(); };
            QObject::connect(form.RichTextBox1, &QPlainTextEdit::textChanged, keeper, changed);
        }
        std::vector<double> latencies;
        for (int k = 0; k < keys / 2; ++k) {
            QTest::qWait(gap(random));
            const QChar c = QChar(u'a' + k % 26);
            paints.lastPaintEnd = -1;
            const qint64 posted = paints.clock.nsecsElapsed();
            QCoreApplication::postEvent(
                form.RichTextBox1,
                new QKeyEvent(QEvent::KeyPress, Qt::Key_A + k % 26, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(
                form.RichTextBox1,
                new QKeyEvent(QEvent::KeyRelease, Qt::Key_A + k % 26, Qt::NoModifier, QString(c)));
            QElapsedTimer limit;
            limit.start();
            while (paints.lastPaintEnd < 0 && limit.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (paints.lastPaintEnd < 0) {
                std::fprintf(stderr, "a key was never painted\n");
                return 1;
            }
            latencies.push_back((paints.lastPaintEnd - posted) / 1e6);
        }
        all[drafts].insert(all[drafts].end(), latencies.begin(), latencies.end());
        const Summary s = summarize(latencies);
        std::printf("run %d, drafts %-3s: %zu keys, median %.2f ms, p95 %.2f, p99 %.2f, max %.2f\n",
                    run + 1, drafts ? "on" : "off", latencies.size(), s.median, s.p95, s.p99,
                    s.max);
    }
    for (int drafts = 0; drafts < 2; ++drafts) {
        const Summary s = summarize(all[drafts]);
        std::printf("drafts %-3s: %zu keys, median %.2f ms, p95 %.2f, p99 %.2f, max %.2f\n",
                    drafts ? "on" : "off", all[drafts].size(), s.median, s.p95, s.p99, s.max);
    }
    const bool written = DraftFile(platform.draftsFolder()).load().draft.has_value();
    std::printf("draft on disk: %s\n", written ? "yes" : "no");
    return 0;
}
