// Draws every picture of the program (backgrounds, button and tool-bar
// pictures, the icon, the about box picture and the two help illustrations)
// and writes them into the folder named on the command line.
//
//   drawassets <output folder>
//
// The pictures the windows show are drawn twice: as the windows show them at
// 100 %, and at twice the size in pixels ("name@2x.ext") for larger scales,
// from the same drawing at a painter scale of 2.
//
// The icon file and the 24-bit bitmaps are written byte by byte here, since
// Qt's own writers cannot produce palette icons or choose the bitmap depth.

#include <QByteArray>
#include <QColor>
#include <QConicalGradient>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <vector>

namespace
{

// ---------------------------------------------------------------- fonts

QString uiFamily = QStringLiteral("DejaVu Sans");

// Replaces uiFamily with the family of the last listed file that Qt can load. A file that is
// absent gives a negative id and is passed over, so with neither file the default family stays. It
// has to run after the QGuiApplication is made and before the first uiFont() call.
void loadFonts()
{
    const char *files[] = {"/usr/share/wine/fonts/tahoma.ttf",
                           "/usr/share/wine/fonts/tahomabd.ttf"};
    for (const char *file : files) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
            uiFamily = QFontDatabase::applicationFontFamilies(id).first();
    }
}

// Sizes are in pixels, not points, so the layout does not depend on the screen's resolution; the
// painter's scale enlarges the lettering for the "@2x" pictures.
QFont uiFont(int pixelSize, bool bold = false, bool italic = false)
{
    QFont f(uiFamily);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Draws a line of text whose top edge is at y.
void text(QPainter &p, double x, double y, const QString &s, const QFont &f, const QColor &c)
{
    p.setFont(f);
    p.setPen(c);
    // drawText() takes the baseline, so the font's ascent is added to the top edge: with y at 140
    // and an ascent of 28, say, the baseline lies at 168.
    p.drawText(QPointF(x, y + QFontMetrics(f).ascent()), s);
}

// The width is in the painter's unscaled units, so positions worked out from it hold at both
// scales.
int textWidth(const QFont &f, const QString &s)
{
    return QFontMetrics(f).horizontalAdvance(s);
}

// ---------------------------------------------------------------- files

void putLe16(QByteArray &b, quint32 v)
{
    // Low byte first; bits above the sixteenth are dropped, so 0x12345 is written as 45 23.
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

// The low half goes first, so 40 is written as 28 00 00 00.
void putLe32(QByteArray &b, quint32 v)
{
    putLe16(b, v & 0xffff);
    putLe16(b, v >> 16);
}

// An existing file is replaced, and a write that takes fewer bytes than given counts as a failure.
// The failure is reported here and returned, so that main() can go on with the other pictures and
// still end with an error code.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "drawassets: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The format is passed by name instead of being taken from the path's suffix; a quality of -1
// leaves the choice to Qt's writer.
bool saveImage(const QImage &img, const QString &path, const char *format, int quality = -1)
{
    if (!img.save(path, format, quality)) {
        std::fprintf(stderr, "drawassets: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// BITMAPINFOHEADER; height is negative for none of our uses (rows bottom-up).
void putInfoHeader(QByteArray &b, int width, int height, int bitCount, quint32 imageSize,
                   quint32 colorsUsed)
{
    // The header's own size: the eleven fields written here add up to 40 bytes, the figure that
    // bmp24() also counts on for its offsets.
    putLe32(b, 40);
    putLe32(b, quint32(width));
    // Height is written as given; iconDib() passes twice the picture's height, because its mask
    // follows the pixels as a second block of rows.
    putLe32(b, quint32(height));
    putLe16(b, 1);
    putLe16(b, quint32(bitCount));
    putLe32(b, 0); // BI_RGB
    putLe32(b, imageSize);
    putLe32(b, 0);
    putLe32(b, 0);
    putLe32(b, colorsUsed);
    putLe32(b, 0);
}

// A 24-bit Windows bitmap file, rows bottom-up, each padded to four bytes.
QByteArray bmp24(const QImage &source)
{
    // RGB32 keeps each pixel in one QRgb, which is what lets the loop below read a scan line as an
    // array of them.
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    // Rounds a row of three-byte pixels up to a multiple of four: 347 pixels need 1041 bytes and
    // get 1044, while 16 pixels need 48 and stay at 48.
    const int stride = (img.width() * 3 + 3) & ~3;
    const quint32 dataSize = quint32(stride * img.height());
    QByteArray b;
    b.append("BM");
    // File size: 14 bytes of file header, 40 of info header, then the pixels. A 16 x 16 picture
    // has 768 bytes of pixels and so gives 822.
    putLe32(b, 14 + 40 + dataSize);
    putLe32(b, 0);
    putLe32(b, 14 + 40);
    putInfoHeader(b, img.width(), img.height(), 24, dataSize, 0);
    // The height in the header is positive, which means bottom row first; counting upwards here
    // would turn the picture upside down.
    for (int y = img.height() - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            b.append(char(qBlue(row[x])));
            b.append(char(qGreen(row[x])));
            b.append(char(qRed(row[x])));
        }
        // Fills the row up to the stride with 0 to 3 zero bytes; for a width of 347 it is 3.
        b.append(QByteArray(stride - img.width() * 3, '\0'));
    }
    return b;
}

// ---------------------------------------------------------------- icon file

// The sixteen colours of the classic Windows palette.
const std::array<QRgb, 16> vgaPalette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

// A squared distance weighted by channel, with green counting most and blue least. The root is
// left out since distances are just compared with each other. The largest value, 9 * 255 * 255 =
// 585225, fits an int. Alpha plays no part.
int colourDistance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// A linear search in which a later entry must be strictly nearer to win, so of equal entries the
// first is chosen. An empty palette gives 0.
int nearestIndex(const std::vector<QRgb> &palette, QRgb c)
{
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < int(palette.size()); ++i) {
        const int d = colourDistance(palette[i], c);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Median cut: at most maxColours colours that stand for the given ones.
std::vector<QRgb> medianCut(const std::map<QRgb, int> &histogram, int maxColours)
{
    using Entry = std::pair<QRgb, int>;
    // Work starts with one box that holds every colour with its pixel count. Boxes are then cut in
    // two until there are enough of them, and each box ends as one palette colour.
    std::vector<std::vector<Entry>> boxes(1,
                                          std::vector<Entry>(histogram.begin(), histogram.end()));
    auto channel = [](QRgb c, int ch) {
        return ch == 0 ? qRed(c) : ch == 1 ? qGreen(c) : qBlue(c);
    };
    // Finds the channel in which a box's colours spread furthest and hands that spread back in
    // range. On a tie the earlier channel stays, red before green before blue. Starting at -1 lets
    // the first channel register even with a spread of 0.
    auto widest = [&](const std::vector<Entry> &box, int &range) {
        int bestChannel = 0;
        range = -1;
        for (int ch = 0; ch < 3; ++ch) {
            int lo = 255, hi = 0;
            for (const Entry &e : box) {
                lo = std::min(lo, channel(e.first, ch));
                hi = std::max(hi, channel(e.first, ch));
            }
            if (hi - lo > range) {
                range = hi - lo;
                bestChannel = ch;
            }
        }
        return bestChannel;
    };
    while (int(boxes.size()) < maxColours) {
        // Picks the box with the widest spread of all. If no box has two colours that differ, pick
        // stays -1 and the loop ends early, so a picture with few colours gives a palette shorter
        // than maxColours.
        int pick = -1, pickRange = 0, pickChannel = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            if (boxes[i].size() < 2)
                continue;
            int range = 0;
            const int ch = widest(boxes[i], range);
            if (range > pickRange) {
                pick = i;
                pickRange = range;
                pickChannel = ch;
            }
        }
        if (pick < 0)
            break;
        // The box is moved out and its slot left without usable content until the lower half is
        // put back there below; nothing may read boxes[pick] in between.
        std::vector<Entry> box = std::move(boxes[pick]);
        std::sort(box.begin(), box.end(), [&](const Entry &a, const Entry &b) {
            return channel(a.first, pickChannel) < channel(b.first, pickChannel);
        });
        long total = 0;
        for (const Entry &e : box)
            total += e.second;
        long running = 0;
        // Cuts where the running pixel count first reaches half the total, so it is pixels that
        // are halved and not colours. Counts 5, 1, 1 are cut after the first colour. With 1, 1, 5
        // half is not reached before the last colour, and the cut falls in front of it. Because
        // cut stays between 1 and size - 1, neither half is empty.
        size_t cut = 1;
        for (size_t i = 0; i + 1 < box.size(); ++i) {
            running += box[i].second;
            cut = i + 1;
            if (running * 2 >= total)
                break;
        }
        // The lower part takes the old slot and the upper part is appended, so each round adds
        // exactly one box.
        boxes[pick] = std::vector<Entry>(box.begin(), box.begin() + long(cut));
        boxes.emplace_back(box.begin() + long(cut), box.end());
    }
    std::vector<QRgb> palette;
    for (const auto &box : boxes) {
        // Each box becomes the mean of its colours weighted by pixel count: three pixels with red
        // 10 and one with red 20 give 12.5, rounded to 13. The box of an empty histogram has no
        // pixels and adds no colour, which also avoids a division by zero.
        double r = 0, g = 0, b = 0, n = 0;
        for (const Entry &e : box) {
            r += qRed(e.first) * double(e.second);
            g += qGreen(e.first) * double(e.second);
            b += qBlue(e.first) * double(e.second);
            n += e.second;
        }
        if (n > 0)
            palette.push_back(
                qRgb(int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(b / n))));
    }
    return palette;
}

// The one limit for "shown" in an icon. The histogram and the mask both use it, so a pixel that
// the mask leaves visible has also had its colour counted.
bool opaqueEnough(QRgb c)
{
    return qAlpha(c) >= 128;
}

// One icon image as a DIB: header with double height, colour table, XOR
// pixels and the AND mask (1 = transparent), rows bottom-up.
QByteArray iconDib(const QImage &source, int bitCount)
{
    // Plain ARGB32, not the premultiplied form the pictures are drawn in, so that the channels of
    // a half-transparent pixel are read as its real colour and not darkened by its alpha.
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    std::vector<QRgb> palette;
    // The colour table depends on the depth: 4 bits take the sixteen fixed colours, 8 bits a table
    // made for this picture, and 32 bits none, in which case palette stays empty and the header's
    // colour count is 0.
    if (bitCount == 4) {
        palette.assign(vgaPalette.begin(), vgaPalette.end());
    } else if (bitCount == 8) {
        // Counts just the pixels that will be shown, with alpha forced to 255, so that pixels
        // differing only in alpha count as one colour and smoothed edges do not use up table
        // entries.
        std::map<QRgb, int> histogram;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (opaqueEnough(img.pixel(x, y)))
                    ++histogram[img.pixel(x, y) | 0xff000000u];
        // Masked pixels get index 0 further down, so that entry has to be black: a black pixel
        // combined by XOR leaves the background as it is. The fixed sixteen-colour table begins
        // with black too.
        palette.push_back(qRgb(0, 0, 0)); // the colour under the mask
        // With one entry taken, 255 are left; 1 + 255 is the 256 that a byte index can reach.
        for (QRgb c : medianCut(histogram, 255))
            palette.push_back(c);
        // Pads the table with black to its full 256 entries. nearestIndex() prefers the earlier of
        // equal colours, so the padding is not chosen over the black at index 0.
        palette.resize(256, qRgb(0, 0, 0));
    }

    // Rows of both parts are rounded up to 32 bits. At width 24 and 4 bits, 96 bits make 12 bytes;
    // the mask's 24 bits make 4 bytes. At width 48 the mask needs 8.
    const int xorStride = ((w * bitCount + 31) / 32) * 4;
    const int andStride = ((w + 31) / 32) * 4;
    QByteArray pixels, mask;
    // Pixels and mask are built in the same pass, bottom row first, and kept apart because the
    // whole mask follows after all the pixels.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(xorStride, '\0'), maskRow(andStride, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y);
            const bool shown = opaqueEnough(c);
            // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
            if (!shown)
                maskRow[x / 8] = char(maskRow[x / 8] | (0x80 >> (x % 8)));
            if (bitCount == 32) {
                // Fully transparent pixels stay four zero bytes; others keep their exact alpha,
                // even those below the limit that the mask marks as hidden.
                if (qAlpha(c) > 0) {
                    row[x * 4] = char(qBlue(c));
                    row[x * 4 + 1] = char(qGreen(c));
                    row[x * 4 + 2] = char(qRed(c));
                    row[x * 4 + 3] = char(qAlpha(c));
                }
                // No table lookup at 32 bits: the palette is empty here, and the colour is already
                // stored in the pixel itself.
                continue;
            }
            // A hidden pixel takes the black at index 0, whatever colour it had; a shown one is
            // compared without its alpha.
            const int index = shown ? nearestIndex(palette, c | 0xff000000u) : 0;
            // One byte for each pixel at 8 bits. At 4 bits two pixels share a byte, the left one
            // in the high half: index 8 at x = 0 and 7 at x = 1 make 0x87.
            if (bitCount == 8)
                row[x] = char(index);
            else
                row[x / 2] = char(row[x / 2] | (x % 2 ? index : index << 4));
        }
        pixels.append(row);
        mask.append(maskRow);
    }

    QByteArray dib;
    // Twice the height announces pixels and mask together, so a 48-pixel icon is written as 96
    // high; the image size likewise counts both.
    putInfoHeader(dib, w, 2 * h, bitCount, quint32(pixels.size() + mask.size()),
                  quint32(palette.size()));
    // Table entries are stored blue, green, red and a zero byte, the reverse of the order in which
    // qRgb() takes them.
    for (QRgb c : palette) {
        dib.append(char(qBlue(c)));
        dib.append(char(qGreen(c)));
        dib.append(char(qRed(c)));
        dib.append('\0');
    }
    dib.append(pixels);
    dib.append(mask);
    return dib;
}

// One picture of the icon file with the depth to store it in: 4, 8 or 32 bits per pixel, the
// depths iconDib() handles.
struct IconImage {
    QImage image;
    int bitCount;
};

// ICONDIR, one ICONDIRENTRY per image, then the DIBs.
QByteArray iconFile(const std::vector<IconImage> &images)
{
    // The images are encoded first, because each directory entry states its image's length and
    // position and all the entries stand before the first image.
    std::vector<QByteArray> dibs;
    for (const IconImage &i : images)
        dibs.push_back(iconDib(i.image, i.bitCount));
    QByteArray b;
    // Six bytes of file header: a reserved zero, the type (1 for an icon) and the number of
    // images.
    putLe16(b, 0);
    putLe16(b, 1);
    putLe16(b, quint32(images.size()));
    // The first image starts after the header and 16 bytes per entry: with the twelve images of
    // main(), 6 + 16 * 12 = 198. A 48-pixel image at 4 bits takes 40 + 64 + 1152 + 384 = 1640
    // bytes, so the second one starts at 1838.
    quint32 offset = quint32(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const QImage &img = images[i].image;
        // Width and height have a single byte each, in which 256 does not fit and is written as 0.
        b.append(char(img.width() >= 256 ? 0 : img.width()));
        b.append(char(img.height() >= 256 ? 0 : img.height()));
        // The colour count has one byte as well: 16 for a 4-bit image, and 0 for the deeper ones,
        // whose count does not fit.
        b.append(char(images[i].bitCount == 4 ? 16 : 0));
        b.append('\0');
        putLe16(b, 1);
        putLe16(b, quint32(images[i].bitCount));
        putLe32(b, quint32(dibs[i].size()));
        putLe32(b, offset);
        // Positions are summed in the order of images; the loop that appends the data has to keep
        // that same order.
        offset += quint32(dibs[i].size());
    }
    for (const QByteArray &dib : dibs)
        b.append(dib);
    return b;
}

// ---------------------------------------------------------------- helpers

QImage transparentImage(int w, int h)
{
    // The premultiplied format is the one QPainter blends into most directly. The fill is needed
    // because a new QImage has undefined contents.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Blurs the alpha of a one-colour picture with three box passes.
QImage blurred(const QImage &source, int radius)
{
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width(), h = img.height();
    // Alpha values are copied out as plain integers, a being the picture and tmp the result of the
    // horizontal step. Colour is dropped, and the result is written back as black.
    std::vector<int> a(size_t(w * h)), tmp(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[size_t(y * w + x)] = qAlpha(img.pixel(x, y));
    // Each pass averages along the rows into tmp and then down the columns back into a. Two arrays
    // are needed so that no sum reads a value already averaged in the same step. Three passes of a
    // flat average come close to a bell-shaped blur.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                // The window covers 2 * radius + 1 values, so 13 for radius 6. Past an edge the
                // edge pixel is repeated, which keeps the divisor the same everywhere.
                for (int k = -radius; k <= radius; ++k)
                    sum += a[size_t(y * w + std::clamp(x + k, 0, w - 1))];
                tmp[size_t(y * w + x)] = sum / (2 * radius + 1);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += tmp[size_t(std::clamp(y + k, 0, h - 1) * w + x)];
                a[size_t(y * w + x)] = sum / (2 * radius + 1);
            }
    }
    // For black the premultiplied and the plain colour are equal, so just the alpha matters here.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(0, 0, 0, a[size_t(y * w + x)]));
    return img;
}

// A question mark on a 16 x 16 grid ('#'), shared by the wizard's help
// picture and the help button of the tool bar.
const char *const questionMark[16] = {
    "................", //
    "................", //
    ".....######.....", //
    "....########....", //
    "....###..###....", //
    "....##....##....", //
    "..........##....", //
    ".........###....", //
    "........###.....", //
    ".......###......", //
    ".......##.......", //
    ".......##.......", //
    "................", //
    ".......##.......", //
    ".......##.......", //
    "................", //
};

// Shared by drawHelpButton() and drawQuestion(), so the tool bar's and the wizard's help pictures
// have the same blue.
const QColor helpBlue(19, 59, 94);

// ---------------------------------------------------------------- background

// A faint window: frame, title bar with three buttons.
void windowOutline(QPainter &p, const QRectF &r, int alpha)
{
    // alpha sets the strength of the lines; the body gets a sixth of it and the title bar a fifth,
    // in whole numbers: 70 gives 11 and 14.
    p.setBrush(QColor(255, 255, 255, alpha / 6));
    p.setPen(QPen(QColor(255, 255, 255, alpha), 1.2));
    p.drawRoundedRect(r, 5, 5);
    p.setBrush(QColor(255, 255, 255, alpha / 5));
    QPainterPath bar;
    bar.addRoundedRect(QRectF(r.left(), r.top(), r.width(), 20), 5, 5);
    bar.addRect(QRectF(r.left(), r.top() + 10, r.width(), 10));
    p.setPen(Qt::NoPen);
    p.drawPath(bar.simplified());
    p.setPen(QPen(QColor(255, 255, 255, alpha), 1.2));
    p.drawLine(QPointF(r.left(), r.top() + 20), QPointF(r.right(), r.top() + 20));
    p.setBrush(Qt::NoBrush);
    // Buttons run from right to left, 14 apart and 11 wide, which leaves gaps of 3 and a margin of
    // 6 at the window's right edge.
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(r.right() - 17 - 14 * i, r.top() + 5, 11, 10), 2, 2);
}

// Laid out in 538 x 380 units, whatever k is; the painter's scale turns them into pixels.
// Everything is painted from back to front in translucent white, so the order of the steps shows
// in the result.
QImage drawBackground(int k)
{
    QImage img(538 * k, 380 * k, QImage::Format_RGB32);
    const QRect area(0, 0, 538, 380);
    QPainter p(&img);
    p.scale(k, k);
    p.setRenderHint(QPainter::Antialiasing);

    // This gradient covers the whole area and so gives each pixel its first defined value, which
    // the translucent layers after it need.
    QLinearGradient g(0, 0, 140, 380);
    g.setColorAt(0.0, QColor(212, 234, 243));
    g.setColorAt(0.5, QColor(158, 200, 221));
    g.setColorAt(1.0, QColor(84, 140, 177));
    p.fillRect(area, g);
    QRadialGradient light(QPointF(120, 30), 380);
    light.setColorAt(0.0, QColor(255, 255, 255, 90));
    light.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(area, light);
    // a few soft diagonal bands
    for (int i = 0; i < 3; ++i) {
        // Each band is 70 wide and leans 220 to the left on its way down. They start at 200, 320
        // and 440, with alpha 10, 14 and 18.
        QPainterPath band;
        const double x = 200 + 120 * i;
        band.moveTo(x, 0);
        band.lineTo(x + 70, 0);
        band.lineTo(x - 150, 380);
        band.lineTo(x - 220, 380);
        band.closeSubpath();
        p.fillPath(band, QColor(255, 255, 255, 10 + 4 * i));
    }

    // the main window: editor and its two buttons
    const QRectF mainWin(262.5, 148.5, 240, 168);
    // The wizard reaches to x = 274.5 and the main window starts at 262.5, so they overlap by 12.
    // Coordinates ending in .5 put thin lines on pixel centres at 100 %.
    const QRectF wizard(74.5, 196.5, 200, 150);
    QPainterPath behind;
    behind.addRect(QRectF(area));
    QPainterPath front;
    front.addRoundedRect(wizard.adjusted(-1, -1, 1, 1), 5, 5);
    // Both windows are translucent, so the main window would show through the wizard; the clip
    // leaves out the wizard's shape, grown by one unit. It must be lifted again before the wizard
    // itself is drawn.
    p.setClipPath(behind.subtracted(front));
    windowOutline(p, mainWin, 70);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1.0));
    p.setBrush(QColor(255, 255, 255, 14));
    p.drawRect(QRectF(mainWin.left() + 8, mainWin.top() + 28, mainWin.width() - 16, 100));
    // Text lines of uneven length, like typed text: every third one is 90 long, the others 150 -
    // 18 * i, which gives 150, 132, 90, 96, 78, 90.
    for (int i = 0; i < 6; ++i)
        p.drawLine(QPointF(mainWin.left() + 16, mainWin.top() + 40 + 12 * i),
                   QPointF(mainWin.left() + 16 + (i % 3 == 2 ? 90 : 150 - 18 * i),
                           mainWin.top() + 40 + 12 * i));
    p.drawRoundedRect(QRectF(mainWin.left() + 18, mainWin.bottom() - 30, 58, 20), 3, 3);
    p.drawRoundedRect(QRectF(mainWin.right() - 76, mainWin.bottom() - 30, 58, 20), 3, 3);

    // the wizard in front of it: tabs, a page and the next button
    p.setClipping(false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 150, 185, 70));
    // A bluish body under the white outline sets the wizard off from the background, which its
    // faint white fill alone would hardly do.
    p.drawRoundedRect(wizard, 5, 5);
    windowOutline(p, wizard, 85);
    p.setPen(QPen(QColor(255, 255, 255, 65), 1.0));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(wizard.left() + 10 + 34 * i, wizard.top() + 28, 34, 12));
    p.drawRect(QRectF(wizard.left() + 10, wizard.top() + 40, wizard.width() - 20, 96));
    for (int i = 0; i < 3; ++i) {
        // An option circle of 7 units at offset 54 has its centre at 57.5, the height at which its
        // text line is drawn.
        p.drawEllipse(QRectF(wizard.left() + 22, wizard.top() + 54 + 16 * i, 7, 7));
        p.drawLine(QPointF(wizard.left() + 36, wizard.top() + 57.5 + 16 * i),
                   QPointF(wizard.left() + 100 - 10 * i, wizard.top() + 57.5 + 16 * i));
    }
    p.drawRoundedRect(QRectF(wizard.right() - 56, wizard.bottom() - 34, 36, 16), 3, 3);
    return img;
}

// ---------------------------------------------------------------- small pictures

// 22 x 22: a sheet with a green title bar and grey text lines.
QImage drawButtonPicture(int k)
{
    // Laid out on a 22 x 22 grid without smoothing, so at either scale each unit is a sharp block
    // of k x k pixels.
    QImage img = transparentImage(22 * k, 22 * k);
    QPainter p(&img);
    p.scale(k, k);
    // shadow
    p.fillRect(QRect(4, 2, 15, 18), QColor(0, 0, 0, 56));
    // sheet
    p.fillRect(QRect(3, 1, 15, 18), QColor(120, 128, 136));
    // The white area lies one unit inside the grey one on each side, and what stays visible of the
    // grey is the sheet's border.
    p.fillRect(QRect(4, 2, 13, 16), QColor(255, 255, 255));
    // title bar
    QLinearGradient bar(0, 2, 0, 6);
    bar.setColorAt(0, QColor(96, 200, 80));
    bar.setColorAt(1, QColor(30, 140, 40));
    p.fillRect(QRect(4, 2, 13, 4), bar);
    p.fillRect(QRect(14, 3, 2, 2), QColor(230, 250, 225));
    // text lines
    const int lengths[] = {11, 8, 10, 6};
    // Lines stand three units apart, on rows 8, 11, 14 and 17; the last is the sheet's bottom
    // white row.
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRect(5, 8 + 2 * i + i, lengths[i], 1), QColor(150, 150, 150));
    return img;
}

// Like the other tool-bar drawings, this works in a 16 x 16 cell and relies on the caller for the
// scale.
void drawScissors(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    // two blades crossing at the pivot
    const QLineF blades[] = {{6.2, 10.2, 11.8, 0.8}, {9.8, 10.2, 4.2, 0.8}};
    for (const QLineF &blade : blades) {
        p.setPen(QPen(QColor(72, 80, 94), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(blade);
        p.setPen(QPen(QColor(226, 232, 240), 0.9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(blade);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QPointF(8, 7.1), 1.0, 1.0);
    // handles
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(196, 30, 30), 1.7));
    p.drawEllipse(QPointF(4.6, 12.4), 2.3, 2.3);
    p.drawEllipse(QPointF(11.4, 12.4), 2.3, 2.3);
}

// A bordered sheet with text lines on every second row. A line whose row divides by 4 is 2 units
// shorter, so it depends on where the sheet stands: from top row 1 the lines fall on rows 4, 6 and
// 8 and two are short, while from an even top row they fall on odd rows and are equally long.
void drawSheet(QPainter &p, const QRect &r)
{
    p.fillRect(r, QColor(90, 100, 112));
    p.fillRect(r.adjusted(1, 1, -1, -1), Qt::white);
    for (int y = r.top() + 3; y < r.bottom() - 1; y += 2)
        p.fillRect(QRect(r.left() + 2, y, r.width() - 4 - (y % 4 == 0 ? 2 : 0), 1),
                   QColor(128, 148, 176));
}

// The second sheet, 5 to the right and 3 down, is drawn last and so covers part of the first.
void drawCopy(QPainter &p)
{
    drawSheet(p, QRect(1, 1, 9, 11));
    drawSheet(p, QRect(6, 4, 9, 11));
}

// Painted from back to front: the board, the paper over its lower right, then the clip over its
// top edge.
void drawPaste(QPainter &p)
{
    // board
    p.fillRect(QRect(2, 2, 11, 13), QColor(110, 70, 30));
    p.fillRect(QRect(3, 3, 9, 11), QColor(190, 130, 60));
    // paper
    drawSheet(p, QRect(6, 6, 9, 10));
    // clip
    p.fillRect(QRect(5, 1, 5, 3), QColor(80, 84, 90));
    p.fillRect(QRect(6, 2, 3, 1), QColor(220, 224, 230));
    p.fillRect(QRect(6, 0, 3, 1), QColor(80, 84, 90));
}

void drawUndo(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arc;
    arc.moveTo(11.5, 13.5);
    arc.cubicTo(15.5, 10.5, 14.5, 4.0, 9.0, 4.0);
    arc.lineTo(5.5, 4.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(16, 70, 140), 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arc);
    p.setPen(QPen(QColor(70, 150, 230), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arc);
    QPolygonF head({{0.8, 4.3}, {6.6, 0.4}, {6.6, 8.2}});
    p.setPen(QPen(QColor(16, 70, 140), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(70, 150, 230));
    p.drawPolygon(head);
}

// Both strokes of the cross are in one path, and the whole path is drawn dark before it is drawn
// red. Drawn stroke by stroke, the second one's dark edge would cut across the first where they
// meet.
void drawDelete(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath cross;
    cross.moveTo(3.5, 3.5);
    cross.lineTo(12.5, 12.5);
    cross.moveTo(12.5, 3.5);
    cross.lineTo(3.5, 12.5);
    p.setPen(QPen(QColor(130, 0, 0), 4.4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cross);
    p.setPen(QPen(QColor(230, 30, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cross);
}

// Dark blue square with rounded-off corners; the question mark is left
// transparent so the tool bar shows through it.
void drawHelpButton(QPainter &p)
{
    // Each cell of the pattern is filled as one unit, which the painter's scale makes k x k
    // pixels. Cells left out keep the transparency of the picture they are drawn into.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool corner = (x == 0 || x == 15) && (y == 0 || y == 15);
            if (!corner && questionMark[y][x] != '#')
                p.fillRect(QRect(x, y, 1, 1), helpBlue);
        }
}

// A strip of six 16-unit cells. A picture's place in the array is its place in the strip, so
// reordering the array changes which picture stands at each index. The array's length, the loop's
// limit and the width of 96 have to agree.
QImage drawImageList(int k)
{
    QImage img = transparentImage(96 * k, 16 * k);
    void (*pictures[])(QPainter &) = {drawScissors, drawCopy,   drawPaste,
                                      drawUndo,     drawDelete, drawHelpButton};
    for (int i = 0; i < 6; ++i) {
        // Each picture gets an image and a painter of its own: what one drawing sets on its
        // painter, such as smoothing, does not carry over to the next, and nothing can spill into
        // a neighbouring cell.
        QImage cell = transparentImage(16 * k, 16 * k);
        QPainter cp(&cell);
        cp.scale(k, k);
        pictures[i](cp);
        // The cell's painter is ended before the cell is copied, so that its drawing is complete
        // when it is read.
        cp.end();
        QPainter p(&img);
        // This painter is not scaled, so the position is in pixels: at k = 2 the fourth picture
        // goes to x = 96.
        p.drawImage(16 * k * i, 0, cell);
    }
    return img.convertToFormat(QImage::Format_ARGB32);
}

// 16 x 16 for the wizard: white is the transparent colour.
QImage drawQuestion(int k)
{
    // There is no alpha in this picture: both the corners and the question mark are white. Every
    // grid cell becomes a hard-edged block, because a smoothed edge would hold shades that are not
    // exactly white and would stay visible as a fringe.
    QImage img(16 * k, 16 * k, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool corner = (x == 0 || x == 15) && (y == 0 || y == 15);
            const QRgb c =
                corner || questionMark[y][x] == '#' ? qRgb(255, 255, 255) : helpBlue.rgb();
            for (int dy = 0; dy < k; ++dy)
                for (int dx = 0; dx < k; ++dx)
                    img.setPixel(k * x + dx, k * y + dy, c);
        }
    return img;
}

// ---------------------------------------------------------------- the icon

// The sixteen-colour 16 x 16 picture of the icon, drawn pixel by pixel:
// d grey, s silver, w white, k black, g green, '.' transparent.
const char *const smallFlatIcon[16] = {
    "....dddddd......", //
    "..dddssssddd....", //
    ".dswwwssssssd...", //
    ".dwwwwssssssd...", //
    "dswwwssssssssd..", //
    "dswwsswwsssssd..", //
    "dssssw..wssssd..", //
    "dssssw..wkkkkk..", //
    "dssssswwkgggggk.", //
    "dsssssskggwggggk", //
    ".dssssskggwwgggk", //
    ".dssssskggwwwggk", //
    "..dsssskggwwgggk", //
    "...ddddkggwggggk", //
    "........kgggggk.", //
    ".........kkkkk..", //
};

// The letters stand for colours that are all in vgaPalette, so nearestIndex() finds each of them
// exactly when the icon is stored with 4 bits.
QImage drawSmallFlatIcon()
{
    QImage img = transparentImage(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            QRgb c = 0;
            switch (smallFlatIcon[y][x]) {
            case 'd':
                c = qRgb(128, 128, 128);
                break;
            case 's':
                c = qRgb(192, 192, 192);
                break;
            case 'w':
                c = qRgb(255, 255, 255);
                break;
            case 'k':
                c = qRgb(0, 0, 0);
                break;
            case 'g':
                c = qRgb(0, 128, 0);
                break;
            default:
                // Skips to the next pixel of the row, so a '.' keeps the transparency the image
                // was filled with.
                continue;
            }
            img.setPixel(x, y, c);
        }
    return img;
}

// A disc with a green play badge: "this disc starts by itself". The flat
// variant uses only colours of the sixteen-colour palette and no smoothing.
QImage drawDiscIcon(int s, bool flat)
{
    QImage img = transparentImage(s, s);
    QPainter p(&img);
    if (flat && s <= 16)
        return drawSmallFlatIcon();
    // The flat picture is drawn without smoothing, as blended edge colours would have to be forced
    // into the sixteen-colour palette and leave ragged spots.
    p.setRenderHint(QPainter::Antialiasing, !flat);
    // Here k is the icon's size relative to a design of 48 pixels, so 24 gives 0.5 and 96 gives 2;
    // it is not the picture scale that other functions call k.
    const double k = s / 48.0;
    // At 16 pixels, measures set by hand replace the scaled ones. Scaling by 1/3 would put the
    // centre at 7.17 and make the badge's radius 3.87; the fixed 7 and 4.5 sit better on the
    // pixels and keep the badge readable.
    const bool small = s <= 16;
    const QPointF c = small ? QPointF(7, 7) : QPointF(21.5 * k, 21.5 * k);
    const double radius = small ? 6.8 : 20.6 * k;
    const double hub = small ? 2.4 : 7.0 * k;
    const double hole = small ? 1.1 : 3.0 * k;

    QPainterPath disc;
    disc.addEllipse(c, radius, radius);
    QPainterPath holePath;
    holePath.addEllipse(c, hole, hole);
    // The hole is cut out of the shape, not painted over, so the background shows through it.
    // Later layers that reach the middle leave it out too.
    disc = disc.subtracted(holePath);

    if (flat) {
        p.setPen(QPen(QColor(128, 128, 128), 1.0));
        p.setBrush(QColor(192, 192, 192));
        p.drawPath(disc);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // A slice of the disc from the centre: it starts at 100 degrees and runs 55 degrees
        // counter-clockwise, which puts the highlight at the upper left.
        QPainterPath shine;
        shine.moveTo(c);
        shine.arcTo(
            QRectF(c.x() - radius + 1.5, c.y() - radius + 1.5, 2 * radius - 3, 2 * radius - 3), 100,
            55);
        shine.closeSubpath();
        p.drawPath(shine.subtracted(holePath));
        QPainterPath ring;
        ring.addEllipse(c, hub, hub);
        p.setPen(QPen(QColor(128, 128, 128), 1.0));
        p.setBrush(Qt::white);
        p.drawPath(ring.subtracted(holePath));
    } else {
        QRadialGradient base(c, radius);
        base.setColorAt(0.0, QColor(250, 251, 253));
        base.setColorAt(0.6, QColor(222, 228, 236));
        base.setColorAt(1.0, QColor(184, 194, 208));
        p.setPen(Qt::NoPen);
        p.setBrush(base);
        p.drawPath(disc);
        // the rainbow sheen of the data side
        QConicalGradient sheen(c, 30);
        // The gradient turns around the centre from 30 degrees. Two coloured glints, near 0.09 and
        // 0.51 of the turn, lie almost opposite each other, with clear stretches between them that
        // let the base show.
        const QColor clear(255, 255, 255, 0);
        sheen.setColorAt(0.00, clear);
        sheen.setColorAt(0.06, QColor(120, 210, 255, 150));
        sheen.setColorAt(0.12, QColor(255, 150, 220, 120));
        sheen.setColorAt(0.18, clear);
        sheen.setColorAt(0.42, clear);
        sheen.setColorAt(0.48, QColor(255, 240, 120, 130));
        sheen.setColorAt(0.54, QColor(130, 230, 200, 130));
        sheen.setColorAt(0.62, clear);
        sheen.setColorAt(1.00, clear);
        p.setBrush(sheen);
        p.drawPath(disc);
        // White reflections at 120 degrees and opposite them. The first and last stops have the
        // same colour, so no seam shows where the turn closes.
        QConicalGradient shine(c, 120);
        shine.setColorAt(0.0, QColor(255, 255, 255, 220));
        shine.setColorAt(0.08, clear);
        shine.setColorAt(0.5, QColor(255, 255, 255, 160));
        shine.setColorAt(0.58, clear);
        shine.setColorAt(0.92, clear);
        shine.setColorAt(1.0, QColor(255, 255, 255, 220));
        p.setBrush(shine);
        p.drawPath(disc);
        // the clear hub around the hole
        QPainterPath ring;
        ring.addEllipse(c, hub, hub);
        ring = ring.subtracted(holePath);
        p.setBrush(QColor(236, 240, 244, 235));
        // Pen widths shrink with the icon, but not below a fixed minimum, here 0.8: at 24 pixels k
        // is 0.5, and a line that thin would fade away.
        p.setPen(QPen(QColor(150, 160, 174), std::max(0.8, k)));
        p.drawPath(ring);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(96, 106, 122), std::max(1.0, 1.1 * k)));
        // The rim line is drawn half a unit inside the disc's radius, so that less of it spreads
        // beyond the disc's edge.
        p.drawEllipse(c, radius - 0.5 * k, radius - 0.5 * k);
        p.setPen(QPen(QColor(120, 130, 146), std::max(0.8, 0.9 * k)));
        p.drawEllipse(c, hole, hole);
    }

    // green play badge at the lower right
    const QPointF b = small ? QPointF(11.5, 11.5) : QPointF(35.0 * k, 35.0 * k);
    const double br = small ? 4.5 : 11.6 * k;
    if (flat) {
        p.setPen(QPen(QColor(0, 0, 0), 1.0));
        p.setBrush(QColor(0, 128, 0));
    } else {
        // The bright centre is moved up and to the left of the badge's own centre, which makes the
        // flat circle look domed.
        QRadialGradient green(QPointF(b.x() - br / 3, b.y() - br / 2), 1.6 * br);
        green.setColorAt(0.0, QColor(150, 236, 120));
        green.setColorAt(0.5, QColor(56, 176, 52));
        green.setColorAt(1.0, QColor(16, 110, 30));
        p.setPen(QPen(QColor(10, 80, 20), std::max(1.0, 1.1 * k)));
        p.setBrush(green);
    }
    p.drawEllipse(b, br, br);
    // The play mark's size follows the badge. At 48 pixels br is 11.6 and t about 6.03, so the
    // triangle runs from x = 31.3 to 41.0 around a centre of 35. It reaches further right than
    // left, as its visual weight lies at the broad side.
    const double t = br * 0.52;
    QPolygonF play(
        {{b.x() - t * 0.62, b.y() - t}, {b.x() + t, b.y()}, {b.x() - t * 0.62, b.y() + t}});
    // At 16 pixels the computed triangle gives way to one with fixed corners.
    if (small)
        play = QPolygonF({{10, 9}, {13, 11.5}, {10, 14}});
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(play);
    return img;
}

// ---------------------------------------------------------------- about box

QImage drawAbout(int k)
{
    // Units of the layout, not pixels; the image itself has size * k pixels a side.
    const int size = 256;
    QImage img(size * k, size * k, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);

    // The window in its own flat coordinates, then seen in perspective:
    // its left edge is nearer than its right one.
    const QRectF flat(0, 0, 240, 200);
    // quadToQuad() pairs the corners by position, so this list and the next must go round in the
    // same order, from the top left clockwise; otherwise the window would come out twisted.
    const QPolygonF corners(
        {flat.topLeft(), flat.topRight(), flat.bottomRight(), flat.bottomLeft()});
    // The left edge is 226 high and the right one 180, and that difference makes the left side
    // look nearer.
    const QPolygonF quad({{8, 6}, {248, 22}, {244, 202}, {12, 232}});
    QTransform view;
    QTransform::quadToQuad(corners, quad, view);

    // shadow: the window's shape pushed to the lower left, blurred
    QImage shadow = transparentImage(size * k, size * k);
    {
        QPainter sp(&shadow);
        sp.scale(k, k);
        sp.setRenderHint(QPainter::Antialiasing);
        // Corners may lie outside the picture, as the one at x = -10 does; the painter cuts off
        // what does not fit.
        const QPolygonF cast({{4, 16}, {238, 34}, {230, 218}, {-10, 254}});
        sp.setPen(Qt::NoPen);
        sp.setBrush(QColor(0, 0, 0, 64));
        sp.drawPolygon(cast);
    }
    // Runs after the block above has closed its painter. The radius grows with k because blurred()
    // counts in pixels; a fixed 6 would make the shadow half as soft in the large picture.
    shadow = blurred(shadow, 6 * k);

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn before any transform is set, since the shadow already has its final size in pixels.
    p.drawImage(0, 0, shadow);

    // The left factor applies first: perspective, then scale. The window's corner (0, 0) goes to
    // (8, 6) and at k = 2 to (16, 12). From here on, all drawing uses the flat window's
    // coordinates.
    p.setTransform(view * QTransform::fromScale(k, k));
    // frame and body
    p.setPen(QPen(QColor(176, 186, 200), 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(flat, 4, 4);
    // title bar
    QLinearGradient bar(0, 0, 0, 30);
    bar.setColorAt(0, QColor(246, 248, 252));
    bar.setColorAt(1, QColor(230, 236, 244));
    QPainterPath title;
    title.addRoundedRect(QRectF(0.6, 0.6, flat.width() - 1.2, 30), 4, 4);
    title.addRect(QRectF(0.6, 15, flat.width() - 1.2, 15.6));
    p.setPen(Qt::NoPen);
    p.setBrush(bar);
    p.drawPath(title.simplified());
    p.setPen(QPen(QColor(200, 208, 220), 1.0));
    p.drawLine(QPointF(0.6, 30.6), QPointF(flat.width() - 0.6, 30.6));
    // the three buttons, the rightmost red
    for (int i = 0; i < 3; ++i) {
        // From the right, the buttons start at 210, 186 and 162; each is 22 wide, with 2 between
        // them.
        const QRectF r(flat.width() - 30 - 24 * i, 7, 22, 16);
        const bool close = i == 0;
        QLinearGradient face(0, r.top(), 0, r.bottom());
        face.setColorAt(0, close ? QColor(236, 120, 100) : QColor(248, 250, 253));
        face.setColorAt(1, close ? QColor(196, 50, 36) : QColor(220, 228, 238));
        p.setBrush(face);
        p.setPen(QPen(close ? QColor(150, 40, 30) : QColor(168, 180, 196), 1.0));
        p.drawRoundedRect(r, 3, 3);
        p.setPen(QPen(close ? Qt::white : QColor(110, 124, 144), 1.6));
        // Signs are placed relative to the button's centre: a cross for the rightmost, a square
        // for the middle one and a low bar for the last.
        const QPointF m = r.center();
        if (i == 0) {
            p.drawLine(m + QPointF(-3.5, -3.5), m + QPointF(3.5, 3.5));
            p.drawLine(m + QPointF(3.5, -3.5), m + QPointF(-3.5, 3.5));
        } else if (i == 1) {
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(m.x() - 4, m.y() - 3.5, 8, 7));
        } else {
            p.drawLine(m + QPointF(-4, 3), m + QPointF(4, 3));
        }
    }
    // the product name in the lower right part
    const QFont nameFont = uiFont(30, true, true);
    const QString name = QStringLiteral("Vendaro");
    // Measured so that the name can end 12 units before the window's right edge, whatever font was
    // loaded.
    const int w = textWidth(nameFont, name);
    text(p, flat.width() - 12 - w, 140, name, nameFont, QColor(184, 200, 216));
    // Ends the painter before the image it draws on is converted. Nothing is lost by dropping the
    // alpha, as the image was filled with opaque white.
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

// ---------------------------------------------------------------- help pictures

const QColor captionRed(220, 0, 0);

// Smoothing is switched off and stays off after the call, while redArrow() switches it on; code
// that draws after either one has to set what it needs. The pen is 2 wide and centred on the edge
// of r, so the frame reaches one unit out and one in.
void redFrame(QPainter &p, const QRectF &r)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(captionRed, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void redArrow(QPainter &p, const QPointF &from, const QPointF &to)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(captionRed, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // d is the direction with length 1 and n is square to it. The two points must differ, or this
    // divides by zero. For an arrow from (92, 57.5) to (61, 57.5), d is (-1, 0), and the head has
    // its tip at 61 and its base at x = 68, from 54 to 61 in height.
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    p.setPen(Qt::NoPen);
    p.setBrush(captionRed);
    p.drawPolygon(QPolygonF({to, to - 7 * d + 3.5 * n, to - 7 * d - 3.5 * n}));
}

// Captions are in a heavy condensed face so that they stand out from the
// lettering of the drawn windows.
QFont captionFont()
{
    // The family is named outright and not taken from uiFamily, so the captions do not change with
    // the font that loadFonts() found.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleName(QStringLiteral("Condensed Bold"));
    f.setPixelSize(11);
    return f;
}

// x and y are the top left corner of the caption, as in text().
void caption(QPainter &p, int x, int y, const QString &s)
{
    text(p, x, y, s, captionFont(), captionRed);
}

// The medium's own icon, as an autorun file could name it: a software box.
QImage drawMediumIcon(int s)
{
    // Like the other help icons, this is laid out on a 32 x 32 grid and scaled to s pixels, so
    // helpIcon() can ask for 64 and get finer detail instead of an enlarged picture.
    QImage img = transparentImage(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(s / 32.0, s / 32.0);
    // The three faces share the corner (16, 15) and the edges that meet there, so they join into
    // one box without gaps.
    const QPolygonF top({{4, 9}, {16, 3}, {28, 9}, {16, 15}});
    const QPolygonF left({{4, 9}, {16, 15}, {16, 30}, {4, 24}});
    const QPolygonF right({{16, 15}, {28, 9}, {28, 24}, {16, 30}});
    p.setPen(QPen(QColor(120, 60, 10), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(252, 214, 120));
    p.drawPolygon(top);
    p.setBrush(QColor(236, 160, 56));
    p.drawPolygon(left);
    p.setBrush(QColor(204, 120, 30));
    p.drawPolygon(right);
    // a blue label with a disc on the front
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 100, 190));
    // The label's upper and lower edges fall about one unit in two, as the face does, so that it
    // seems to lie flat on it.
    p.drawPolygon(QPolygonF({{6.5, 13}, {14, 16.8}, {14, 24}, {6.5, 20.2}}));
    p.setBrush(QColor(230, 236, 244));
    p.drawEllipse(QPointF(10.2, 18.5), 2.2, 2.6);
    // tape across the top
    p.setPen(QPen(QColor(250, 240, 200), 2.0));
    // Runs between the midpoints of two opposite edges of the top face.
    p.drawLine(QPointF(10, 6), QPointF(22, 12));
    return img;
}

QImage drawProgramIcon(int s)
{
    QImage img = transparentImage(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(s / 32.0, s / 32.0);
    p.setPen(QPen(QColor(70, 90, 120), 1.0));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2.5, 5.5, 27, 22), 2, 2);
    QLinearGradient bar(0, 6, 0, 11);
    bar.setColorAt(0, QColor(90, 150, 230));
    bar.setColorAt(1, QColor(30, 90, 180));
    p.setPen(Qt::NoPen);
    p.setBrush(bar);
    // The bar is drawn without an outline inside the window's frame, so the frame's line stays
    // visible around it.
    p.drawRect(QRectF(3, 6, 26, 5));
    p.setBrush(QColor(60, 170, 70));
    p.drawPolygon(QPolygonF({{12, 14}, {21, 19}, {12, 24}}));
    return img;
}

// Built from back to front: the folder's back with its tab, a sheet, then the front flap. The
// sheet begins at 10.5 and the flap at 14.5, so a strip of 4 units looks out and the rest seems to
// be inside.
QImage drawFolderIcon(int s)
{
    QImage img = transparentImage(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(s / 32.0, s / 32.0);
    p.setPen(QPen(QColor(170, 120, 20), 1.0));
    p.setBrush(QColor(236, 190, 80));
    QPainterPath back;
    back.moveTo(2.5, 8.5);
    back.lineTo(11.5, 8.5);
    back.lineTo(14.5, 11.5);
    back.lineTo(29.5, 11.5);
    back.lineTo(29.5, 27.5);
    back.lineTo(2.5, 27.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(160, 160, 160), 1.0));
    p.drawRect(QRectF(6.5, 10.5, 19, 10));
    QLinearGradient front(0, 14, 0, 28);
    front.setColorAt(0, QColor(255, 222, 130));
    front.setColorAt(1, QColor(240, 186, 60));
    p.setPen(QPen(QColor(170, 120, 20), 1.0));
    p.setBrush(front);
    p.drawPolygon(QPolygonF({{2.5, 27.5}, {4.5, 14.5}, {31, 14.5}, {29.5, 27.5}}));
    return img;
}

QImage drawSpeedIcon(int s)
{
    QImage img = transparentImage(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(s / 32.0, s / 32.0);
    QRadialGradient face(QPointF(16, 14), 16);
    face.setColorAt(0, QColor(250, 252, 255));
    face.setColorAt(1, QColor(196, 210, 226));
    p.setPen(QPen(QColor(60, 80, 110), 1.2));
    p.setBrush(face);
    p.drawEllipse(QPointF(16, 17), 13, 13);
    p.setPen(QPen(QColor(90, 110, 140), 1.0));
    for (int i = 0; i <= 6; ++i) {
        // Seven marks from 198 degrees on the left over the top to -18 degrees on the right, 36
        // degrees apart; i = 3 points straight up. The sine is subtracted because y grows
        // downwards.
        const double a = std::numbers::pi * (1.1 - 1.2 * i / 6.0);
        p.drawLine(QPointF(16 + 9 * std::cos(a), 17 - 9 * std::sin(a)),
                   QPointF(16 + 11.5 * std::cos(a), 17 - 11.5 * std::sin(a)));
    }
    p.setPen(QPen(QColor(200, 30, 30), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 17), QPointF(24, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 60, 80));
    // Drawn after the needle to cover its lower end.
    p.drawEllipse(QPointF(16, 17), 2, 2);
    return img;
}

QImage drawHardDiskIcon(int s)
{
    QImage img = transparentImage(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(s / 32.0, s / 32.0);
    // The gradient spans about the height of the body, light above and dark below, which makes the
    // flat box look rounded.
    QLinearGradient body(0, 10, 0, 24);
    body.setColorAt(0, QColor(236, 238, 242));
    body.setColorAt(1, QColor(160, 166, 176));
    p.setPen(QPen(QColor(80, 86, 96), 1.0));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2.5, 11.5, 27, 12), 2, 2);
    p.setPen(QPen(QColor(120, 126, 136), 1.0));
    p.drawLine(QPointF(4, 19.5), QPointF(22, 19.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 200, 80));
    p.drawRect(QRectF(24.5, 18.5, 3, 2));
    return img;
}

// A window frame in the light blue of a current desktop theme.
void dialogFrame(QPainter &p, const QRect &r, const QString &title, QRect *titleText)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient frame(0, r.top(), 0, r.bottom());
    frame.setColorAt(0, QColor(204, 224, 244));
    frame.setColorAt(0.1, QColor(186, 210, 236));
    frame.setColorAt(1, QColor(172, 198, 228));
    p.setPen(QColor(84, 106, 138));
    p.setBrush(frame);
    // An outline drawn by drawRect() takes one unit more than the rectangle's size, hence the -1:
    // for a width of 347 the right line falls on 346, the last column.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(QColor(236, 244, 252));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(1, 1, -2, -2));
    const QFont titleFont = uiFont(12);
    text(p, r.left() + 10, r.top() + 8, title, titleFont, QColor(20, 30, 50));
    // The title's place is handed back, when asked for, so that a red frame can be put around it
    // without measuring the text again.
    if (titleText)
        *titleText = QRect(r.left() + 10, r.top() + 8, textWidth(titleFont, title),
                           QFontMetrics(titleFont).height());
    // close box
    const QRect close(r.right() - 48, r.top() + 1, 43, 19);
    QLinearGradient red(0, close.top(), 0, close.bottom());
    red.setColorAt(0, QColor(230, 150, 130));
    red.setColorAt(0.5, QColor(200, 70, 50));
    red.setColorAt(1, QColor(180, 40, 30));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(110, 40, 40));
    p.setBrush(red);
    // The half-unit inset puts the smoothed outline on pixel centres at 100 %, where it stays
    // crisp.
    p.drawRoundedRect(QRectF(close).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setPen(QPen(Qt::white, 2.0));
    const QPointF m = QRectF(close).center();
    p.drawLine(m + QPointF(-4, -4), m + QPointF(4, 4));
    p.drawLine(m + QPointF(4, -4), m + QPointF(-4, 4));
    // Leaves smoothing off, which the straight lines drawn by drawHelp1() after this call count
    // on.
    p.setRenderHint(QPainter::Antialiasing, false);
}

// Section heading with a thin line to the right.
void heading(QPainter &p, int x, int y, int right, const QString &s)
{
    const QFont f = uiFont(11);
    text(p, x, y, s, f, QColor(20, 70, 160));
    // The line starts 6 units after the text, so it follows the measured width; right is where it
    // ends, not its length.
    const int end = x + textWidth(f, s) + 6;
    p.setPen(QColor(200, 214, 232));
    p.drawLine(end, y + 7, right, y + 7);
}

// One of the help pictures' icons, drawn at `k` times its 32 pixels and shown
// 32 pixels large.
QImage helpIcon(QImage (*draw)(int), int k)
{
    // With a device pixel ratio of k the icon counts as 32 units wide, and the caller's scale of k
    // then maps it pixel for pixel. At k = 2, 64 pixels are shown on 64, without resampling.
    QImage icon = draw(32 * k);
    icon.setDevicePixelRatio(k);
    return icon;
}

// An entry of the AutoPlay list: icon, action text and a grey second line.
QRect actionEntry(QPainter &p, int x, int y, const QImage &icon, const QString &title,
                  const QString &detail)
{
    p.drawImage(x, y + 2, icon);
    const QFont f = uiFont(12);
    text(p, x + 42, y + 4, title, f, QColor(0, 51, 153));
    text(p, x + 42, y + 21, detail, uiFont(11), QColor(96, 96, 96));
    // Gives back the place of the title alone, without icon or detail, for the caller to frame in
    // red.
    return QRect(x + 42, y + 4, textWidth(f, title), QFontMetrics(f).height());
}

// The AutoPlay dialog of a USB disk.
QImage drawHelp1(int k)
{
    QImage img(347 * k, 368 * k, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(k, k);
    QRect titleText;
    dialogFrame(p, QRect(0, 0, 347, 368), QStringLiteral("Software disk (E:)"), &titleText);
    // The area inside the frame: 8 units are left at the sides and the bottom and 30 at the top
    // for the title. Its right edge, 338, also ends the heading lines.
    const QRect client(8, 30, 347 - 16, 368 - 38);
    p.setPen(QColor(132, 156, 190));
    p.setBrush(Qt::white);
    // Moved out by one at the top left, with the outline's extra unit at the other sides, so the
    // border runs just outside the client area.
    p.drawRect(client.adjusted(-1, -1, 0, 0));

    const QFont body = uiFont(11);
    // the medium's icon and the question what to do
    p.drawImage(22, 42, helpIcon(drawMediumIcon, k));
    text(p, 22, 86, QStringLiteral("Čo má systém urobiť s týmto médiom?"), body,
         QColor(30, 30, 30));
    // check box
    p.setPen(QColor(112, 112, 112));
    p.setBrush(Qt::white);
    p.drawRect(22, 106, 12, 12);
    text(p, 40, 105, QStringLiteral("Vždy vykonať pre softvér a hry:"), body, QColor(30, 30, 30));

    heading(p, 22, 128, client.right() - 10,
            QStringLiteral("Inštalovať alebo spustiť program z média"));
    // first entry, highlighted as under the mouse
    p.setRenderHint(QPainter::Antialiasing);
    // The highlight is painted before its entry, as it would otherwise cover the icon and the
    // text.
    p.setPen(QColor(132, 196, 236));
    p.setBrush(QColor(230, 244, 253));
    p.drawRoundedRect(QRectF(16.5, 146.5, client.right() - 24, 42), 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The place of this title is kept for the red frame further down; the other entries' results
    // are not needed.
    const QRect action =
        actionEntry(p, 22, 148, helpIcon(drawProgramIcon, k), QStringLiteral("Spustiť menu"),
                    QStringLiteral("Publikoval: neuvedený vydavateľ"));

    heading(p, 22, 200, client.right() - 10, QStringLiteral("Všeobecné možnosti"));
    actionEntry(p, 22, 216, helpIcon(drawFolderIcon, k),
                QStringLiteral("Otvoriť priečinok a zobraziť súbory"),
                QStringLiteral("pomocou správcu súborov"));
    actionEntry(p, 22, 262, helpIcon(drawSpeedIcon, k), QStringLiteral("Zrýchliť systém"),
                QStringLiteral("pomocou vyrovnávacej pamäte na disku"));
    QFont link = body;
    link.setUnderline(true);
    text(p, 22, 316, QStringLiteral("Ďalšie možnosti automatického prehrávania"), link,
         QColor(0, 102, 204));
    text(p, 22, 332, QStringLiteral("nájdete v ovládacom paneli"), link, QColor(0, 102, 204));

    // annotations
    redFrame(p, QRectF(titleText.adjusted(-4, -3, 3, 2)));
    // Caption and arrow are placed from the measured end of the title, so they move along when
    // another font makes it wider. The arrow starts 4 units before the caption and stops just
    // short of the red frame.
    caption(p, titleText.right() + 34, 9, QStringLiteral("Názov média (Label)"));
    redArrow(p, QPointF(titleText.right() + 30, 15.5), QPointF(titleText.right() + 7, 15.5));

    redFrame(p, QRectF(18, 38, 40, 40));
    caption(p, 96, 51, QStringLiteral("Ikonka média (Icon)"));
    redArrow(p, QPointF(92, 57.5), QPointF(61, 57.5));

    const QRectF actionFrame = QRectF(action.adjusted(-4, -2, 4, 2));
    redFrame(p, actionFrame);
    // Worked out from the frame's right edge, so the caption keeps clear of an action text of any
    // measured width.
    const int actionCaptionX = int(actionFrame.right()) + 40;
    caption(p, actionCaptionX, 152, QStringLiteral("Popis akcie (Action)"));
    redArrow(p, QPointF(actionCaptionX - 4, 158.5), QPointF(actionFrame.right() + 3, 158.5));
    return img;
}

// A drive tile of the file manager: icon, name, fill bar and free space.
QRect driveTile(QPainter &p, int x, int y, const QImage &icon, const QString &name, double used,
                const QString &free)
{
    p.drawImage(x, y, icon);
    const QFont f = uiFont(11);
    text(p, x + 40, y, name, f, QColor(20, 20, 20));
    const QRect bar(x + 40, y + 17, 100, 6);
    p.setPen(QColor(150, 160, 170));
    p.setBrush(QColor(230, 232, 236));
    p.drawRect(bar);
    QLinearGradient fill(0, bar.top(), 0, bar.bottom());
    fill.setColorAt(0, QColor(90, 180, 240));
    fill.setColorAt(1, QColor(30, 120, 200));
    // The fill lies inside the bar's outline, hence the width of 99: a share of 0.35 gives 34
    // units and 0.7 gives 69. used must be between 0 and 1, or the fill would leave the bar.
    // Nothing ties it to the text in free; the caller has to keep the two in step.
    p.fillRect(
        QRect(bar.left() + 1, bar.top() + 1, int((bar.width() - 1) * used), bar.height() - 1),
        fill);
    text(p, x + 40, y + 26, free, uiFont(11), QColor(110, 110, 110));
    // The rectangle of the name alone, which drawHelp2() frames in red.
    return QRect(x + 40, y, textWidth(f, name), QFontMetrics(f).height());
}

// The drive's context menu in the file manager.
QImage drawHelp2(int k)
{
    QImage img(344 * k, 213 * k, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(k, k);

    // the selected drive and another one below it
    p.setPen(QColor(125, 162, 206));
    p.setBrush(QColor(220, 236, 252));
    p.drawRect(6, 6, 161, 44);
    const QRect name =
        driveTile(p, 10, 9, helpIcon(drawMediumIcon, k), QStringLiteral("Software disk (E:)"), 0.35,
                  QStringLiteral("9,6 MB voľných z 15 MB"));
    driveTile(p, 10, 160, helpIcon(drawHardDiskIcon, k), QStringLiteral("Lokálny disk (C:)"), 0.7,
              QStringLiteral("38 GB voľných z 120 GB"));

    // the pop-up menu
    const QRect menu(170, 30, 170, 179);
    // The menu's shadow is its outline moved 2 units down and right. It comes first, so the menu
    // covers all but its lower right part.
    p.setPen(QColor(0, 0, 0, 60));
    p.setBrush(Qt::NoBrush);
    p.drawRect(menu.adjusted(2, 2, 2, 2));
    p.setPen(QColor(151, 151, 151));
    p.setBrush(QColor(245, 245, 245));
    p.drawRect(menu);
    p.setPen(QColor(226, 227, 227));
    // A grey line with a white one beside it looks like a groove between the icon column and the
    // labels.
    p.drawLine(menu.left() + 28, menu.top() + 2, menu.left() + 28, menu.bottom() - 2);
    p.setPen(Qt::white);
    p.drawLine(menu.left() + 29, menu.top() + 2, menu.left() + 29, menu.bottom() - 2);

    // One row of the menu; a null text stands for a separator line.
    struct Item {
        const char *text;
        bool bold;
    };
    const Item items[] = {{"Otvoriť", true},     {"Automatické prehrávanie", false},
                          {"webstránka", false}, {"Preskúmať", false},
                          {nullptr, false},      {"Formátovať...", false},
                          {"Vysunúť", false},    {nullptr, false},
                          {"Vlastnosti", false}};
    // y is the top of the next row and grows by 22 for a label and 8 for a separator. Seven labels
    // and two separators make 170, which with the 3 at the start fits the menu's height of 179; a
    // further label would not.
    int y = menu.top() + 3;
    QRect custom;
    for (const Item &item : items) {
        if (!item.text) {
            p.setPen(QColor(224, 224, 224));
            p.drawLine(menu.left() + 31, y + 3, menu.right() - 3, y + 3);
            p.setPen(Qt::white);
            p.drawLine(menu.left() + 31, y + 4, menu.right() - 3, y + 4);
            y += 8;
            continue;
        }
        const QString label = QString::fromUtf8(item.text);
        // The row to be framed is recognised by its label, so a change of that text in items has
        // to be made here too, or custom stays empty and the red frame loses its place.
        if (label == QStringLiteral("webstránka"))
            custom = QRect(menu.left() + 3, y, menu.width() - 6, 22);
        text(p, menu.left() + 36, y + 4, label, uiFont(11), QColor(0, 0, 0));
        if (item.bold) // the default entry, struck twice to make it heavier
            text(p, menu.left() + 37, y + 4, label, uiFont(11), QColor(0, 0, 0));
        y += 22;
    }

    // annotations
    redFrame(p, QRectF(10, 8, 34, 35));
    caption(p, 8, 64, QStringLiteral("Ikonka média (Icon)"));
    redArrow(p, QPointF(27, 62), QPointF(27, 46));

    redFrame(p, QRectF(name.adjusted(-3, -2, 3, 1)));
    caption(p, 200, 8, QStringLiteral("Názov média (Label)"));
    // The arrow's tip follows the measured end of the drive's name, while its tail stays at the
    // caption.
    redArrow(p, QPointF(197, 14.5), QPointF(name.right() + 7, 14.5));

    redFrame(p, QRectF(custom));
    caption(p, 26, 92, QStringLiteral("Vlastná položka"));
    caption(p, 26, 106, QStringLiteral("(Shell\\Option1)"));
    redArrow(p, QPointF(120, 105.5), QPointF(custom.left() - 3, custom.center().y() + 0.5));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the QGuiApplication is made, which reads it. The offscreen platform
    // lets the tool run without a display; a platform the user has named is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object is made, because that removes Qt's own options from
    // argc. Wrong usage ends with 2, a picture or folder that cannot be written with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawassets <output folder>\n");
        return 2;
    }
    loadFonts();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath() also creates missing parent folders, so the output folder may be several levels
    // deep.
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "drawassets: cannot create %s\n", argv[1]);
        return 1;
    }
    auto path = [&](const QString &name) { return out.filePath(name); };

    // Three depths in four sizes make the twelve images of the icon file; the 4-bit ones use the
    // flat drawing.
    std::vector<IconImage> icon;
    for (int bits : {4, 8, 32})
        for (int s : {48, 32, 24, 16})
            icon.push_back({drawDiscIcon(s, bits == 4), bits});

    // &= evaluates its right side even when ok is already false, so one failed file does not keep
    // the others from being written.
    bool ok = true;
    for (int k : {1, 2}) {
        const QString at = k == 1 ? QString() : QStringLiteral("@%1x").arg(k);
        auto named = [&](const char *name, const char *suffix) {
            return path(QLatin1String(name) + at + QLatin1String(suffix));
        };
        ok &= saveImage(drawBackground(k), named("background", ".jpg"), "JPG", 92);
        ok &= saveImage(drawButtonPicture(k).convertToFormat(QImage::Format_ARGB32),
                        named("button", ".png"), "PNG");
        ok &= saveImage(drawImageList(k), named("imagelist1", ".png"), "PNG");
        ok &= writeFile(named("question", ".bmp"), bmp24(drawQuestion(k)));
        ok &= saveImage(drawAbout(k), named("about", ".jpg"), "JPG", 92);
        ok &= writeFile(named("help1", ".bmp"), bmp24(drawHelp1(k)));
        ok &= writeFile(named("help2", ".bmp"), bmp24(drawHelp2(k)));
    }
    ok &= writeFile(path("mainicon.ico"), iconFile(icon));
    ok &= saveImage(drawDiscIcon(48, false).convertToFormat(QImage::Format_ARGB32),
                    path("vendaro2.png"), "PNG");
    // The window icon above 100 %.
    ok &= saveImage(drawDiscIcon(96, false).convertToFormat(QImage::Format_ARGB32),
                    path("vendaro2@2x.png"), "PNG");
    // The desktop's icon theme takes the icon in the sizes of the Windows icon
    // and a large one.
    for (int s : {16, 24, 32, 256})
        ok &= saveImage(drawDiscIcon(s, false).convertToFormat(QImage::Format_ARGB32),
                        path(QStringLiteral("vendaro2-%1.png").arg(s)), "PNG");
    return ok ? 0 : 1;
}
