// Build tool: an SVG drawn as PNG files of the given sizes, or as one Windows icon file.
//   render_icons IMAGE.svg OUTDIR 16 24 20x12 ...   writes OUTDIR/<size>.png (square sizes as N)
//   render_icons IMAGE.svg OUT.ico 16 32 48 256      writes one icon holding those sizes

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

QImage draw(QSvgRenderer& svg, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter);
  painter.end();
  return image;
}

QSize sizeOf(const QByteArray& text) {
  const QList<QByteArray> parts = text.split('x');
  const int w = parts.value(0).toInt();
  return {w, parts.size() > 1 ? parts[1].toInt() : w};
}

void put16(QByteArray& out, int v) {
  out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
void put32(QByteArray& out, qint64 v) {
  put16(out, int(v & 0xffff));
  put16(out, int((v >> 16) & 0xffff));
}

// An icon file whose images are PNGs (as Windows reads them since Vista).
bool writeIco(const QString& path, const QList<QImage>& images) {
  QList<QByteArray> pngs;
  for (const QImage& image : images) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return false;
    pngs.append(png);
  }
  QByteArray out;
  put16(out, 0);
  put16(out, 1);
  put16(out, int(images.size()));
  qint64 offset = 6 + 16 * images.size();
  for (qsizetype i = 0; i < images.size(); ++i) {
    out.append(char(images[i].width() >= 256 ? 0 : images[i].width()));
    out.append(char(images[i].height() >= 256 ? 0 : images[i].height()));
    out.append(char(0)).append(char(0));
    put16(out, 1);
    put16(out, 32);
    put32(out, pngs[i].size());
    put32(out, offset);
    offset += pngs[i].size();
  }
  for (const QByteArray& png : pngs) out.append(png);
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 4) return 2;
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) return 1;
  const QString out = QString::fromLocal8Bit(argv[2]);
  if (out.endsWith(QStringLiteral(".ico"))) {
    QList<QImage> images;
    for (int i = 3; i < argc; ++i) images.append(draw(svg, sizeOf(argv[i])));
    return writeIco(out, images) ? 0 : 1;
  }
  for (int i = 3; i < argc; ++i) {
    const QImage image = draw(svg, sizeOf(argv[i]));
    if (!image.save(out + QStringLiteral("/%1.png").arg(QString::fromLatin1(argv[i])))) return 1;
  }
  return 0;
}
