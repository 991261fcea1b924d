// Decodes one picture of the artwork at build time into the form the program shows it in, so that
// the program decodes nothing at start-up and loads no image plugin for its own pictures.
//
//     artpack <picture.jpg|png> <out.argb>
//
// Output: the magic "FMKA", then width, height and QImage::Format as little-endian 32-bit
// numbers, then the rows of pixels, 4 bytes each (RGB32 for opaque pictures, premultiplied ARGB32
// for pictures with transparency), with no padding.

#include <QFile>
#include <QImage>
#include <QtEndian>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: artpack <picture> <out.argb>\n");
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "artpack: cannot read %s\n", argv[1]);
        return 1;
    }
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    QByteArray out("FMKA");
    for (quint32 value :
         {quint32(image.width()), quint32(image.height()), quint32(image.format())}) {
        const quint32 le = qToLittleEndian(value);
        out.append(reinterpret_cast<const char*>(&le), sizeof le);
    }
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);

    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "artpack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
