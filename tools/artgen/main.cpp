// Draws the program's artwork: the icon, the splash title art, the button faces, the banners and
// the picture panels, each at the size its window is laid out for ("face-send.jpg") and again with
// twice the pixels for screens scaled to 200 % ("face-send@2x.jpg"): the same drawing in the same
// logical coordinates, painted on a canvas whose device pixel ratio is 2. Run by hand after a
// change:
//
//     build/tools/artgen/artgen assets
//
// and commit the pictures it writes. It needs the fonts that the set-up installs (Reggae One,
// M PLUS 1, IPA P Gothic).

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <QtMath>
#include <cmath>
#include <functional>

namespace {

// The three font families that every drawing uses; main checks that each is installed before it
// draws anything.
const QString kPop = QStringLiteral("Reggae One");
const QString kBold = QStringLiteral("M PLUS 1");
const QString kGothic = QStringLiteral("IPAPGothic");

// The top and bottom colours of the vertical gradient that blueFace paints on every picture
// button.
const QColor kFaceTop(0x4f, 0x8f, 0xe8);
const QColor kFaceBottom(0x0c, 0x3a, 0xa0);
// The dark blue edge of white lettering, used by whiteText and by the arrow on the send face.
const QColor kOutline(0x06, 0x1c, 0x55);

// Every font used in the drawings is made here. The size is rounded to whole pixels and never
// drops below 1, so a seal radius of 3.6 becomes a 7-pixel font. The weight defaults to the
// heaviest, and hinting is turned off.
QFont font(const QString& family, qreal pixels, int weight = QFont::Black) {
    QFont f(family);
    f.setPixelSize(std::max(1, qRound(pixels)));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// The outline of `text` set in `f`, moved so that its ink fits `box` as `align` says; the font is
// shrunk where the ink would not fit.
QPainterPath textPath(const QString& text, QFont f, const QRectF& box,
                      Qt::Alignment align = Qt::AlignCenter) {
    QPainterPath path;
    // Shrinks the font by about 5 % a step until the ink fits the box, trying at most 40 times. If
    // it still does not fit, the last path is used even though it overflows. For example, 34 px
    // becomes 32, then 30, then 28, because qRound(34 × 0.95 − 0.5) = 32. At 1 px the size stays
    // 1.
    for (int attempt = 0; attempt < 40; ++attempt) {
        path = QPainterPath();
        path.addText(0, 0, f, text);
        const QRectF ink = path.boundingRect();
        // The 0.01 slack keeps a path whose ink exactly matches the box size from being shrunk by
        // rounding noise.
        if (ink.width() <= box.width() + 0.01 && ink.height() <= box.height() + 0.01)
            break;
        f.setPixelSize(std::max(1, qRound(f.pixelSize() * 0.95 - 0.5)));
    }
    const QRectF ink = path.boundingRect();
    // Subtracting ink.left() puts the ink's own left edge, not the text origin, on box.left(). The
    // centring then adds half the spare width: 60 px of ink in a 74-px box moves 7 px right. With
    // neither HCenter nor Right set, as with AlignLeft, the ink stays at the left.
    qreal x = box.left() - ink.left();
    if (align & Qt::AlignHCenter)
        x += (box.width() - ink.width()) / 2;
    else if (align & Qt::AlignRight)
        x += box.width() - ink.width();
    // Works the same way vertically. Because addText places the text on its baseline, ink.top() is
    // negative, and subtracting it pulls the glyphs down into the box. Plain AlignLeft sets no
    // vertical flag, so the banners' text sits at the top of its box.
    qreal y = box.top() - ink.top();
    if (align & Qt::AlignVCenter)
        y += (box.height() - ink.height()) / 2;
    else if (align & Qt::AlignBottom)
        y += box.height() - ink.height();
    return path.translated(x, y);
}

// Lettering: a dark outline (and a soft shadow) under the fill, as on signs and banners.
void letter(QPainter& p, const QPainterPath& path, const QColor& fill, const QColor& outline,
            qreal outlineWidth, bool shadow = true) {
    // Painting order matters here. The shadow goes first, then the stroke, then the fill drawn
    // over the stroke. The fill hides the inner half of the stroke, so only half of outlineWidth
    // shows outside the letters.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (shadow) {
        QColor s(0, 0, 0, 90);
        // The shadow is one pixel wider than the outline and shifted by (1, 1.2), so it peeks out
        // below and to the right of the stroked edge.
        p.setPen(QPen(s, outlineWidth + 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(s);
        p.drawPath(path.translated(1.0, 1.2));
    }
    // An outline width of 0 skips the stroke entirely. A Qt pen of width 0 would still draw a
    // one-pixel cosmetic line.
    if (outlineWidth > 0) {
        p.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
    p.restore();
}

// White lettering with the shared dark edge, a 2-pixel outline and a shadow unless told otherwise.
// Used for all the button faces.
void whiteText(QPainter& p, const QString& text, qreal pixels, const QRectF& box,
               Qt::Alignment align = Qt::AlignCenter, const QString& family = kBold,
               qreal outline = 2.0) {
    letter(p, textPath(text, font(family, pixels), box, align), Qt::white, kOutline, outline);
}

// The blue face shared by the picture buttons: a vertical gradient with a glossy upper half and a
// thin darker rim.
void blueFace(QPainter& p, const QRect& r) {
    p.save();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, kFaceTop);
    g.setColorAt(1.0, kFaceBottom);
    // The gradient runs from the rectangle's top edge to its bottom edge. The gloss then covers
    // only the upper half, fading from 90 to 10 alpha.
    p.fillRect(r, g);
    QLinearGradient gloss(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.5));
    gloss.setColorAt(0.0, QColor(255, 255, 255, 90));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 10));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.5), gloss);
    // The rim is one logical pixel of the edge, filled so that it stays whole at every scale.
    const QColor rim(0x08, 0x28, 0x78);
    // QRect bottom() and right() are the last row and column inside the rectangle. For a 90 × 61
    // face these are y 60 and x 89, so each rim strip lies within the face. Integer rectangles on
    // a 2x canvas cover exactly two device pixels.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), rim);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), rim);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), rim);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), rim);
    p.restore();
}

// Pixels per logical pixel of the pictures being drawn: 1, or 2 for the @2x set.
int gScale = 1;

// A canvas of `w` × `h` logical pixels, gScale device pixels to each: a painter on it draws in
// logical coordinates.
QImage canvas(int w, int h, bool transparent = false) {
    // At gScale 2, canvas(90, 54) gives a 180 × 108 image with a device pixel ratio of 2, and a
    // painter on it still addresses 0..90 × 0..54. Opaque canvases start white and are saved as
    // JPEG. Transparent ones are ARGB32 and are saved as PNG.
    QImage image(w * gScale, h * gScale,
                 transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.setDevicePixelRatio(gScale);
    image.fill(transparent ? Qt::transparent : Qt::white);
    return image;
}

// The canvas's area in logical pixels.
QRect area(const QImage& image) {
    // deviceIndependentSize is the pixel size divided by the device pixel ratio, so this returns
    // the logical size passed to canvas at either scale.
    return QRect(QPoint(0, 0), image.deviceIndependentSize().toSize());
}

bool save(const QImage& image, const QString& folder, const QString& name) {
    // QImageWriter picks the format from the file suffix. Only .jpg files get quality 95; PNG uses
    // the writer's default.
    QImageWriter writer(folder + u'/' + name);
    if (name.endsWith(QLatin1String(".jpg")))
        writer.setQuality(95);
    // A failed write is reported with its name and the writer's reason, and the false result lets
    // main carry on with the other pictures.
    if (!writer.write(image)) {
        QTextStream(stderr) << name << ": " << writer.errorString() << '\n';
        return false;
    }
    return true;
}

// --- Shared faces ------------------------------------------------------------------------------

QImage closeSmall() {
    QImage img = canvas(30, 32);
    QPainter p(&img);
    blueFace(p, area(img));
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(15, 16);
    QPen shadow(QColor(0, 0, 0, 90), 4.6, Qt::SolidLine, Qt::RoundCap);
    QPen pen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap);
    // The same two strokes are drawn twice: first the wider dark shadow pen, then the white pen
    // over it. The colour check picks the offset, so the shadow moves 0.8 px down and right while
    // the white cross stays centred on (15, 16).
    for (const QPen& pn : {shadow, pen}) {
        p.setPen(pn);
        const QPointF d = pn.color() == Qt::white ? QPointF(0, 0) : QPointF(0.8, 0.8);
        // Each stroke spans ±7 px from the centre, giving a 14-pixel cross inside the 30 × 32
        // face.
        p.drawLine(c + QPointF(-7, -7) + d, c + QPointF(7, 7) + d);
        p.drawLine(c + QPointF(7, -7) + d, c + QPointF(-7, 7) + d);
    }
    return img;
}

QImage closeLarge() {
    QImage img = canvas(60, 60);
    QPainter p(&img);
    blueFace(p, area(img));
    whiteText(p, QStringLiteral("Close"), 17, QRectF(5, 7, 50, 17), Qt::AlignCenter, kBold, 1.6);
    whiteText(p, QStringLiteral("閉じる"), 17, QRectF(4, 32, 52, 20));
    return img;
}

QImage confirm() {
    QImage img = canvas(90, 62);
    QPainter p(&img);
    blueFace(p, area(img));
    // With AlignLeft | AlignTop, the text is pinned to the box's top-left corner (7, 6) rather
    // than centred.
    whiteText(p, QStringLiteral("決定"), 30, QRectF(7, 6, 56, 32), Qt::AlignLeft | Qt::AlignTop);
    return img;
}

// --- Main window faces -------------------------------------------------------------------------

QImage settingsFace() {
    QImage img = canvas(90, 61);
    QPainter p(&img);
    blueFace(p, area(img));
    whiteText(p, QStringLiteral("設定"), 34, QRectF(8, 10, 74, 40));
    return img;
}

QImage wizardFace() {
    QImage img = canvas(90, 60);
    QPainter p(&img);
    blueFace(p, area(img));
    whiteText(p, QStringLiteral("手紙"), 18, QRectF(6, 3, 78, 18), Qt::AlignCenter, kBold, 1.6);
    whiteText(p, QStringLiteral("ウィザード"), 15, QRectF(6, 23, 78, 15), Qt::AlignCenter, kBold,
              1.4);
    whiteText(p, QStringLiteral("時候・頭語・結語"), 11, QRectF(4, 42, 82, 12), Qt::AlignCenter,
              kBold, 1.0);
    return img;
}

QImage sendFace() {
    QImage img = canvas(90, 54);
    QPainter p(&img);
    blueFace(p, area(img));
    p.setRenderHint(QPainter::Antialiasing);
    // An arrow flying to the upper right.
    QPainterPath arrow;
    // The arrow is built pointing right along the x axis. It is 34 px long, with a shaft 8 px high
    // and a head 20 px high, and its tail is at the origin.
    arrow.moveTo(0, -4);
    arrow.lineTo(22, -4);
    arrow.lineTo(22, -10);
    arrow.lineTo(34, 0);
    arrow.lineTo(22, 10);
    arrow.lineTo(22, 4);
    arrow.lineTo(0, 4);
    arrow.closeSubpath();
    // QTransform applies these steps in reverse order: scale, then rotate, then translate. The tip
    // (34, 0) scales to (27.2, 0), rotates −28° to about (24.0, −12.8), and lands near (56, 7) on
    // the face. The tail lands at (32, 20).
    QTransform t;
    t.translate(32, 20);
    t.rotate(-28);
    t.scale(0.8, 0.8);
    letter(p, t.map(arrow), QColor(255, 236, 120), kOutline, 1.6);
    // The caption box starts at y 29, below the arrow's lowest point.
    whiteText(p, QStringLiteral("送信"), 20, QRectF(8, 29, 74, 20));
    return img;
}

QImage meaningFace() {
    QImage img = canvas(90, 67);
    QPainter p(&img);
    blueFace(p, area(img));
    whiteText(p, QStringLiteral("意味"), 34, QRectF(8, 12, 74, 42));
    return img;
}

// A cardboard parcel tied with a ribbon, centred on `centre`, `w` wide and `h` high.
void parcel(QPainter& p, QPointF centre, qreal w, qreal h, const QColor& ribbon) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // For example, attachFace's parcel(45, 20, 34, 20) gives a body from (28, 10) to (62, 30) with
    // a 5.6-pixel lid.
    const QRectF box(centre.x() - w / 2, centre.y() - h / 2, w, h);
    const qreal lid = h * 0.28;
    QLinearGradient card(box.topLeft(), box.bottomLeft());
    card.setColorAt(0, QColor(0xe2, 0xb0, 0x70));
    card.setColorAt(1, QColor(0xa8, 0x72, 0x38));
    p.setPen(QPen(QColor(0x5a, 0x36, 0x14), 1.2));
    p.setBrush(card);
    p.drawRect(box);
    p.setBrush(QColor(0xf0, 0xc6, 0x88));
    // The lid overhangs the body by 4 % of the width on each side, which is why its width is 1.08
    // w.
    p.drawRect(QRectF(box.left() - w * 0.04, box.top(), w * 1.08, lid));
    // The ribbon: one band across, one down, a bow on the lid.
    p.setPen(Qt::NoPen);
    p.setBrush(ribbon);
    // The vertical band is 14 % of the width and centred, running from the lid's top to the body's
    // bottom.
    p.drawRect(QRectF(centre.x() - w * 0.07, box.top(), w * 0.14, h));
    // centre.y + lid/2 is the middle of the body below the lid. That point is top + lid + (h −
    // lid)/2, which simplifies to centre.y + h/2 − h/2 + lid/2.
    p.drawRect(QRectF(box.left(), centre.y() + lid / 2 - h * 0.07, w, h * 0.14));
    QPainterPath bow;
    const QPointF knot(centre.x(), box.top());
    bow.moveTo(knot);
    // Each loop starts and ends at the knot, so the closed cubics form two petals above the lid.
    bow.cubicTo(knot + QPointF(-w * 0.35, -h * 0.45), knot + QPointF(-w * 0.45, h * 0.05), knot);
    bow.moveTo(knot);
    bow.cubicTo(knot + QPointF(w * 0.35, -h * 0.45), knot + QPointF(w * 0.45, h * 0.05), knot);
    // The brush is still the ribbon colour here, so the petals are filled with it and outlined in
    // a shade 1.4 times darker.
    p.setPen(QPen(ribbon.darker(140), 1.0));
    p.drawPath(bow);
    p.restore();
}

QImage attachFace() {
    QImage img = canvas(90, 57);
    QPainter p(&img);
    blueFace(p, area(img));
    parcel(p, QPointF(45, 20), 34, 20, QColor(0xe0, 0x20, 0x30));
    whiteText(p, QStringLiteral("添付ファイル"), 15, QRectF(4, 37, 82, 16), Qt::AlignCenter, kBold,
              1.4);
    return img;
}

QImage kanaFace() {
    QImage img = canvas(90, 53);
    QPainter p(&img);
    blueFace(p, area(img));
    whiteText(p, QStringLiteral("漢字"), 20, QRectF(4, 5, 42, 22),
              Qt::AlignLeft | Qt::AlignVCenter);
    // The arrow sign is set in the gothic family at outline 1.6, unlike the two words beside it.
    whiteText(p, QStringLiteral("⇒"), 18, QRectF(46, 5, 40, 22), Qt::AlignCenter, kGothic, 1.6);
    whiteText(p, QStringLiteral("かんじ"), 20, QRectF(14, 28, 72, 21),
              Qt::AlignRight | Qt::AlignVCenter);
    return img;
}

QImage dictionaryFace() {
    QImage img = canvas(84, 51);
    QPainter p(&img);
    blueFace(p, area(img));
    whiteText(p, QStringLiteral("辞書"), 30, QRectF(8, 9, 68, 33));
    return img;
}

// A grey double-line frame, as drawn around a group of controls: a dark and a light line, twice.
// The lines are pixel art: they are drawn one logical pixel to a pixel and then enlarged pixel by
// pixel (an aliased line drawn straight onto a 2x canvas falls half a logical pixel off).
void doubleFrame(QPainter& canvasPainter, const QRectF& r, bool bevelled) {
    // The layer has the canvas's logical origin and reaches 2 pixels beyond r's right and bottom
    // edges. For (0, 0, 193, 175) it is 195 × 177. It is drawn at one pixel per logical pixel,
    // whatever gScale is.
    QImage layer(qCeil(r.right()) + 2, qCeil(r.bottom()) + 2, QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor dark(0x80, 0x80, 0x80), light(0xff, 0xff, 0xff), mid(0xa0, 0xa0, 0xa0);
    // The top and left lines take tl, and the bottom and right take br. Because br is drawn
    // second, it wins at the top-right and bottom-left corners.
    auto rect = [&](const QRectF& q, const QColor& tl, const QColor& br) {
        p.setPen(tl);
        p.drawLine(q.topLeft(), q.topRight());
        p.drawLine(q.topLeft(), q.bottomLeft());
        p.setPen(br);
        p.drawLine(q.bottomLeft(), q.bottomRight());
        p.drawLine(q.topRight(), q.bottomRight());
    };
    // The bevelled frame is two pairs of lines, 4 px apart. Each pair is a sunken line (dark then
    // light) with a raised line (light then dark) one pixel inside it.
    if (bevelled) {
        rect(r, dark, light);
        rect(r.adjusted(1, 1, -1, -1), light, dark);
        rect(r.adjusted(4, 4, -4, -4), dark, light);
        rect(r.adjusted(5, 5, -5, -5), light, dark);
    } else {
        p.setPen(QPen(mid, 2));
        p.drawRect(r.adjusted(1, 1, -1, -1));
        p.setPen(QPen(mid, 1));
        p.drawRect(r.adjusted(5, 5, -5, -5));
    }
    p.end();
    const QSize logical = layer.size();
    // Nearest-neighbour enlargement turns each layer pixel into a gScale × gScale block. Setting
    // the ratio back to gScale makes drawImage at (0, 0) cover the same logical area.
    layer = layer.scaled(logical * gScale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    layer.setDevicePixelRatio(gScale);
    canvasPainter.drawImage(QPoint(0, 0), layer);
}

QImage mannersPanel() {
    QImage img = canvas(194, 180, true);
    QPainter p(&img);
    doubleFrame(p, QRectF(0, 0, 193, 175), false);
    p.setRenderHint(QPainter::Antialiasing);
    // A black heading with neither outline nor shadow, shrunk if needed to fit 170 × 22.
    letter(p, textPath(QStringLiteral("メールのマナー"), font(kBold, 19), QRectF(12, 12, 170, 22)),
           Qt::black, Qt::black, 0, false);
    p.setPen(QPen(Qt::black, 1));
    // The y of 39.5 puts the centre of the one-pixel rule on a pixel centre, so it covers one
    // whole row at 1x.
    p.drawLine(QPointF(14, 39.5), QPointF(180, 39.5));

    p.setFont(font(kGothic, 13, QFont::Normal));
    p.setPen(Qt::black);
    const QString rules[] = {
        QStringLiteral("1．あいさつ（こんにちは など）を忘れずに。"),
        QStringLiteral("2．記号（①など）はなるべく使わないようにしましょう。"),
        QStringLiteral("3．添付ファイルは1MB以内にしましょう。"),
    };
    qreal y = 46;
    // Each rule wraps within 168 px. The next rule starts 7 px below the height the text actually
    // took, as reported in used.
    for (const QString& rule : rules) {
        QRectF used;
        p.drawText(QRectF(14, y, 168, 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, rule,
                   &used);
        y += used.height() + 7;
    }
    return img;
}

QImage helpPanel() {
    QImage img = canvas(208, 413, true);
    QPainter p(&img);
    // The panel's top 20 pixels lie under the mail-manners panel, so the frame starts below them.
    doubleFrame(p, QRectF(0, 24, 207, 388), false);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath heading = textPath(QStringLiteral("トラブルシューティング"), font(kBold, 17),
                                          QRectF(12, 36, 184, 20));
    p.setPen(Qt::NoPen);
    // A grey copy shifted by 1.5 px serves as a hard shadow under the black heading.
    p.setBrush(QColor(0xa0, 0xa0, 0xa0));
    p.drawPath(heading.translated(1.5, 1.5));
    p.setBrush(Qt::black);
    p.drawPath(heading);

    p.setFont(font(kBold, 15, QFont::Bold));
    p.setPen(Qt::black);
    // The explicit line break and the full-width spaces indent the second line of the question
    // under its text.
    p.drawText(QRectF(14, 70, 182, 44), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("1．ひらがな変換が\n　　できない"));
    p.setFont(font(kGothic, 14, QFont::Normal));
    p.drawText(QRectF(14, 118, 182, 170), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("A．変換したい部分を選択してください。\n"
                              "文の先頭にカーソルを合わせ、マウスの左ボタンを押したまま"
                              "文の最後まで動かします。これで完了です。"));
    return img;
}

QImage selectionFrame() {
    QImage img = canvas(467, 73, true);
    QPainter p(&img);
    doubleFrame(p, QRectF(10, 8, 453, 60), true);
    return img;
}

// --- Wizard, attachment and preview pictures ----------------------------------------------------

QImage wizardBanner() {
    QImage img = canvas(250, 168);
    QPainter p(&img);
    p.fillRect(area(img), QColor(0x04, 0x1c, 0x78));
    // The glow is centred near the bottom middle. It fades to the base colour at zero alpha, so
    // its edge blends into the plain fill.
    QRadialGradient glow(QPointF(125, 150), 150);
    glow.setColorAt(0.0, QColor(0xa8, 0xf4, 0xff));
    glow.setColorAt(0.45, QColor(0x2c, 0x8c, 0xe0));
    glow.setColorAt(1.0, QColor(0x04, 0x1c, 0x78, 0));
    p.fillRect(area(img), glow);
    const QColor outline(0x02, 0x10, 0x48);
    letter(p,
           textPath(QStringLiteral("手紙"), font(kPop, 50), QRectF(14, 8, 220, 50), Qt::AlignLeft),
           Qt::white, outline, 4);
    letter(p,
           textPath(QStringLiteral("ウィザード"), font(kPop, 40), QRectF(14, 66, 222, 42),
                    Qt::AlignLeft),
           Qt::white, outline, 4);
    letter(p,
           textPath(QStringLiteral("時候・頭語・結語"), font(kPop, 28), QRectF(14, 118, 222, 32),
                    Qt::AlignLeft),
           Qt::white, outline, 3.5);
    return img;
}

QImage attachBanner() {
    QImage img = canvas(200, 128);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 128);
    g.setColorAt(0, QColor(0x5c, 0xa8, 0xf0));
    g.setColorAt(1, QColor(0x08, 0x2c, 0x90));
    p.fillRect(area(img), g);
    // The top 8 pixels are hidden by the window's edge; the drawing starts below them.
    parcel(p, QPointF(100, 52), 92, 52, QColor(0xd8, 0x10, 0x20));
    letter(p, textPath(QStringLiteral("添付ファイル"), font(kPop, 30), QRectF(6, 90, 188, 32)),
           Qt::white, QColor(0x02, 0x10, 0x48), 3.5);
    return img;
}

QImage viewerFace() {
    QImage img = canvas(100, 61);
    QPainter p(&img);
    blueFace(p, area(img));
    whiteText(p, QStringLiteral("簡易"), 28, QRectF(6, 5, 56, 29),
              Qt::AlignLeft | Qt::AlignVCenter);
    whiteText(p, QStringLiteral("画像ビューラー"), 14, QRectF(6, 39, 88, 15),
              Qt::AlignLeft | Qt::AlignVCenter, kBold, 1.3);
    // A red square on a blue circle.
    p.setRenderHint(QPainter::Antialiasing);
    // The square is drawn after the circle, so it lies over it. Both sit in the right part of the
    // face, beside the two text boxes.
    p.setPen(QPen(QColor(0xff, 0xff, 0xff), 1.5));
    p.setBrush(QColor(0x18, 0x60, 0xd8));
    p.drawEllipse(QPointF(81, 19), 12, 12);
    p.setPen(QPen(QColor(0x70, 0x00, 0x00), 1));
    p.setBrush(QColor(0xe8, 0x10, 0x18));
    p.drawRect(QRectF(75, 13, 12, 12));
    return img;
}

QImage exitFace() {
    QImage img = canvas(90, 57);
    QPainter p(&img);
    blueFace(p, area(img));
    p.setRenderHint(QPainter::Antialiasing);
    // A brown door with its sign.
    const QRectF door(30, 3, 30, 34);
    QLinearGradient wood(door.topLeft(), door.topRight());
    wood.setColorAt(0, QColor(0x9a, 0x5a, 0x28));
    wood.setColorAt(1, QColor(0x6a, 0x36, 0x12));
    p.setPen(QPen(QColor(0x3a, 0x1c, 0x06), 1.2));
    p.setBrush(wood);
    p.drawRect(door);
    p.setBrush(QColor(0xf0, 0xd0, 0x40));
    // The knob sits 5 px inside the door's right edge.
    p.drawEllipse(QPointF(55, 22), 1.8, 1.8);
    p.setBrush(QColor(0x10, 0x90, 0x40));
    p.setPen(QPen(Qt::white, 1));
    const QRectF sign(33, 6, 24, 12);
    p.drawRect(sign);
    // The sign text is inset 2 px horizontally and 1.5 px vertically, so it stays clear of the
    // sign's white border.
    letter(p, textPath(QStringLiteral("出口"), font(kBold, 10), sign.adjusted(2, 1.5, -2, -1.5)),
           Qt::white, Qt::white, 0, false);
    whiteText(p, QStringLiteral("閉じる"), 16, QRectF(8, 39, 74, 16));
    return img;
}

// --- Icon and splash ----------------------------------------------------------------------------

// An envelope with a red seal bearing 文: the program's icon.
void envelope(QPainter& p, const QRectF& r, qreal sealRadius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient paper(r.topLeft(), r.bottomLeft());
    paper.setColorAt(0, QColor(0xff, 0xfd, 0xf4));
    paper.setColorAt(1, QColor(0xe8, 0xe2, 0xcc));
    // The outline width is 1/28 of the envelope width, at least 1. It is 1 for the 28-wide icon
    // and about 5.4 for the 150-wide splash envelope. The corner radius is 1/20 of the width.
    p.setPen(QPen(QColor(0x30, 0x48, 0x90), std::max<qreal>(1.0, r.width() / 28)));
    p.setBrush(paper);
    p.drawRoundedRect(r, r.width() / 20, r.width() / 20);
    QPainterPath flap;
    flap.moveTo(r.topLeft());
    flap.lineTo(r.center().x(), r.top() + r.height() * 0.58);
    flap.lineTo(r.topRight());
    // The flap is clipped to the rounded paper, so its stroke ends inside the rounded corners
    // instead of crossing them. The inner save/restore drops the clip before the seal is drawn.
    p.save();
    QPainterPath paperEdge;
    paperEdge.addRoundedRect(r, r.width() / 20, r.width() / 20);
    p.setClipPath(paperEdge);
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
    p.restore();
    // The seal sits on the flap's point, 58 % of the way down.
    const QPointF seal(r.center().x(), r.top() + r.height() * 0.58);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc8, 0x10, 0x20));
    p.drawEllipse(seal, sealRadius, sealRadius);
    // The glyph box is a square of 1.36 × radius, a little inside the square inscribed in the seal
    // (about 1.41 × radius). The 2 × radius font is shrunk by textPath until the character fits.
    letter(p,
           textPath(QStringLiteral("文"), font(kBold, sealRadius * 2),
                    QRectF(seal.x() - sealRadius * 0.68, seal.y() - sealRadius * 0.68,
                           sealRadius * 1.36, sealRadius * 1.36)),
           Qt::white, Qt::white, 0, false);
    p.restore();
}

QImage icon() {
    QImage img = canvas(31, 31, true);
    QPainter p(&img);
    // The half-pixel offsets put the 1-pixel outline's centre on pixel centres. The edges at 1.5
    // and 29.5 then cover whole pixel columns.
    envelope(p, QRectF(1.5, 5.5, 28, 20), 7);
    return img;
}

// The icon for desktop menus: the 31 × 31 artwork as it is on a 32 × 32 canvas, and the same
// drawing at the larger sizes menus and launchers ask for.
QImage menuIcon(int size) {
    QImage img = canvas(size, size, true);
    QPainter p(&img);
    // At 32 the 31 × 31 icon is copied as drawn, leaving the last row and column transparent. This
    // relies on gScale being 1 when main calls this.
    if (size == 32) {
        p.drawImage(0, 0, icon());
        return img;
    }
    // Other sizes scale every coordinate by size/31. At 64, s ≈ 2.06, giving a 57.8-wide envelope
    // with a 14.5-pixel seal. At 16 the outline still stays at its 1-pixel minimum.
    const qreal s = size / 31.0;
    envelope(p, QRectF(1.5 * s, 5.5 * s, 28 * s, 20 * s), 7 * s);
    return img;
}

QImage splash() {
    // 550 × 436; the window shows x 0..515 and y 16..430 of it, so nothing that matters lies
    // outside that part.
    QImage img = canvas(550, 436);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 436);
    sky.setColorAt(0.0, QColor(0x10, 0x38, 0xa8));
    sky.setColorAt(0.55, QColor(0x3a, 0x8a, 0xe8));
    sky.setColorAt(1.0, QColor(0xc8, 0xec, 0xff));
    p.fillRect(area(img), sky);

    // Soft circles of light, and a band of paper at the foot.
    for (const auto& [c, r, a] :
         {std::tuple{QPointF(430, 90), 120.0, 60}, std::tuple{QPointF(90, 300), 160.0, 40},
          std::tuple{QPointF(470, 330), 90.0, 50}}) {
        QRadialGradient glow(c, r);
        glow.setColorAt(0, QColor(255, 255, 255, a));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(area(img), glow);
    }
    QPainterPath wave;
    // The curve spans the full width, and the two lines close the path along the bottom corners.
    // The band is drawn in white at alpha 200, so the sky shows faintly through it.
    wave.moveTo(0, 340);
    wave.cubicTo(150, 300, 330, 390, 550, 330);
    wave.lineTo(550, 436);
    wave.lineTo(0, 436);
    wave.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawPath(wave);

    // Flying envelopes.
    for (const auto& [x, y, w, angle] :
         {std::tuple{300.0, 150.0, 150.0, -12.0}, std::tuple{392.0, 60.0, 80.0, 10.0},
          std::tuple{60.0, 262.0, 64.0, -18.0}}) {
        p.save();
        // The origin moves to the centre of a w × 0.7w envelope so that the rotation turns it in
        // place. The first entry is 150 × 105, centred at (375, 202.5), tilted −12° with a
        // 24-pixel seal.
        p.translate(x + w / 2, y + w * 0.35);
        p.rotate(angle);
        envelope(p, QRectF(-w / 2, -w * 0.35, w, w * 0.7), w * 0.16);
        p.restore();
    }

    const QColor outline(0x06, 0x16, 0x50);
    letter(p,
           textPath(QStringLiteral("ふみくら"), font(kPop, 40), QRectF(34, 34, 240, 44),
                    Qt::AlignLeft),
           QColor(0xff, 0xf0, 0x90), outline, 4);
    letter(p,
           textPath(QStringLiteral("Fumikura"), font(kPop, 84), QRectF(30, 86, 300, 90),
                    Qt::AlignLeft),
           Qt::white, outline, 6);
    letter(
        p,
        textPath(QStringLiteral("Ver.6"), font(kBold, 34), QRectF(36, 190, 140, 36), Qt::AlignLeft),
        Qt::white, outline, 3.5);
    // The two bottom lines reverse the usual colours: blue fill, white outline and no shadow. Both
    // are centred across the same 456-wide box.
    letter(p,
           textPath(QStringLiteral("手紙ウィザードつき かんたんメール"), font(kBold, 24),
                    QRectF(30, 366, 456, 28), Qt::AlignHCenter | Qt::AlignVCenter),
           QColor(0x10, 0x30, 0x90), Qt::white, 3, false);
    letter(p,
           textPath(QStringLiteral("時候のあいさつから送信まで"), font(kBold, 17),
                    QRectF(30, 398, 456, 20), Qt::AlignHCenter | Qt::AlignVCenter),
           QColor(0x10, 0x30, 0x90), Qt::white, 2.5, false);
    return img;
}

} // namespace

int main(int argc, char* argv[]) {
    // Must be set before QGuiApplication is built, so the program draws with no display attached.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Arguments are checked after the application is built, because its constructor removes the
    // options Qt recognises from argc and argv.
    if (argc != 2) {
        QTextStream(stderr) << "usage: artgen <assets folder>\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // A missing family ends the run with status 1 before any folder or picture is made.
    for (const QString& family : {kPop, kBold, kGothic}) {
        if (!QFontDatabase::hasFamily(family)) {
            QTextStream(stderr) << "missing font: " << family << '\n';
            return 1;
        }
    }
    QDir().mkpath(folder);

    // Each entry pairs a file name, whose suffix picks the format, with the function that draws
    // it.
    const std::pair<const char*, std::function<QImage()>> pictures[] = {
        {"icon.png", icon},
        {"splash.jpg", splash},
        {"face-close-small.jpg", closeSmall},
        {"face-close-large.jpg", closeLarge},
        {"face-confirm.jpg", confirm},
        {"face-settings.jpg", settingsFace},
        {"face-wizard.jpg", wizardFace},
        {"face-send.jpg", sendFace},
        {"face-meaning.jpg", meaningFace},
        {"face-attach.jpg", attachFace},
        {"face-kana.jpg", kanaFace},
        {"face-dictionary.jpg", dictionaryFace},
        {"panel-manners.png", mannersPanel},
        {"panel-help.png", helpPanel},
        {"frame-selection.png", selectionFrame},
        {"banner-wizard.jpg", wizardBanner},
        {"banner-attach.jpg", attachBanner},
        {"face-viewer.jpg", viewerFace},
        {"face-exit.jpg", exitFace},
    };
    bool ok = true;
    for (int scale : {1, 2}) {
        gScale = scale;
        for (const auto& [name, draw] : pictures) {
            QString file = QString::fromLatin1(name);
            if (scale != 1)
                file.insert(file.lastIndexOf(u'.'), QStringLiteral("@%1x").arg(scale));
            // save runs before the && is evaluated, so one failure does not skip the remaining
            // pictures, but it still makes the exit status 1.
            ok = save(draw(), folder, file) && ok;
        }
    }
    // The menu icons are drawn at one pixel per logical pixel. Their size comes only from the size
    // argument.
    gScale = 1;
    QDir().mkpath(folder + QStringLiteral("/icons"));
    // Each size goes to its own file in the icons subfolder, which the line above creates.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        ok = save(menuIcon(size), folder, QStringLiteral("icons/fumikura-%1.png").arg(size)) && ok;
    return ok ? 0 : 1;
}
