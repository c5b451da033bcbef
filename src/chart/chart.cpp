/*
 * Lays out a chart's diagrams on A4 or Letter pages and draws them into a PDF or a single SVG.
 * layoutChart flows the cells left to right and top to bottom. It starts a new row when a cell
 * would cross the right margin and a new page when it would cross the footer, then widens each
 * row's cells to fill the width. writeChart picks the format from the path's ending, lays out
 * once, and calls drawPage for each page. drawPage draws the header, the diagrams placed on that
 * page (through drawDiagram) and the page number, all in tenths of a millimetre.
 */
#include "chart/chart.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QString>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>

namespace doveded {

namespace {

// Every length below is in tenths of a millimetre.
constexpr double kMargin = 150;
constexpr double kHeader = 170;  // title and subtitle
constexpr double kFooter = 70;   // page number
constexpr double kStringGap = 70;
constexpr double kFretGap = 85;
constexpr double kDotRadius = 30;
constexpr double kCellTitle = 70;
constexpr double kCellOpenRow = 55;
constexpr double kCellCaption = 70;
constexpr double kCellGap = 40;
constexpr double kMinCellWidth = 430;

QString q(const std::string& s) { return QString::fromStdString(s); }

double cellWidth(const ChartDiagram& d) {
    // The grid's width plus 90 on each side, never under kMinCellWidth: six strings give 5 × 70 +
    // 180 = 530, four give 390 and so 430. Zero strings counts as one, with no gap.
    return std::max(kMinCellWidth, std::max(0, d.strings - 1) * kStringGap + 2 * 90.0);
}

double cellHeight(const ChartDiagram& d) {
    // Title, open-string row, at least one fret row, caption and gap stacked: four frets give 70 +
    // 55 + 340 + 70 + 40 = 575.
    return kCellTitle + kCellOpenRow + std::max(1, d.fretCount) * kFretGap + kCellCaption + kCellGap;
}

QFont font(int pixels, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void drawText(QPainter& p, const QRectF& box, int flags, const QString& text, const QFont& f) {
    p.setFont(f);
    const QFontMetricsF metrics(f);
    // Text too wide for its box is cut with an ellipsis, so it never spills into a neighbouring
    // cell.
    p.drawText(box, flags, metrics.elidedText(text, Qt::ElideRight, box.width()));
}

void drawMark(QPainter& p, QPointF centre, double radius, const ChartDiagram::Mark& m, bool open) {
    const QColor ink(20, 20, 20);
    p.setPen(QPen(ink, open ? 4 : 3));
    // Only a fretted root is filled dark with a white label; open-string marks stay white, even
    // for the root, and get the thicker pen.
    p.setBrush(m.root && !open ? QBrush(ink) : QBrush(Qt::white));
    p.drawEllipse(centre, radius, radius);
    if (m.label.empty()) return;
    p.setPen(m.root && !open ? Qt::white : ink);
    const QString label = q(m.label);
    // Labels of more than two characters shrink to 0.8 of the radius to fit the box, which is 2.8
    // radii wide.
    const int size = static_cast<int>(radius * (label.size() > 2 ? 0.8 : 1.0));
    drawText(p, QRectF(centre.x() - radius * 1.4, centre.y() - radius, radius * 2.8, radius * 2),
             Qt::AlignCenter, label, font(size, m.root));
}

void drawDiagram(QPainter& p, const ChartDiagram& d, const QRectF& cell) {
    const QColor ink(20, 20, 20);
    p.setPen(ink);
    drawText(p, QRectF(cell.x(), cell.y(), cell.width(), kCellTitle - 10),
             Qt::AlignHCenter | Qt::AlignBottom, q(d.title), font(40, true));
    // Zero strings or frets are clamped to one, so a grid is still drawn; one string gives a grid
    // width of 0, a single line.
    const int strings = std::max(1, d.strings);
    const int rows = std::max(1, d.fretCount);
    const double gridWidth = (strings - 1) * kStringGap;
    const double x0 = cell.x() + (cell.width() - gridWidth) / 2;
    const double y0 = cell.y() + kCellTitle + kCellOpenRow;
    const double yEnd = y0 + rows * kFretGap;

    p.setPen(QPen(ink, 3));
    for (int r = 0; r <= rows; ++r)
        p.drawLine(QPointF(x0, y0 + r * kFretGap), QPointF(x0 + gridWidth, y0 + r * kFretGap));
    for (int s = 0; s < strings; ++s)
        p.drawLine(QPointF(x0 + s * kStringGap, y0), QPointF(x0 + s * kStringGap, yEnd));
    // A first fret of 1 or less draws a thick nut just above the top fret line; otherwise the fret
    // is written left of the first row, for example "5fr".
    if (d.firstFret <= 1) {
        p.setPen(QPen(ink, 14, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(x0 - 1.5, y0 - 5), QPointF(x0 + gridWidth + 1.5, y0 - 5));
    } else {
        p.setPen(ink);
        drawText(p, QRectF(x0 - 140, y0, 110, kFretGap), Qt::AlignRight | Qt::AlignVCenter,
                 QStringLiteral("%1fr").arg(d.firstFret), font(30));
    }

    // Mutes and open-string marks share one line, in the middle of the band above the grid.
    const double openY = y0 - kCellOpenRow / 2 - 5;
    for (int s : d.mutedStrings) {
        if (s < 0 || s >= strings) continue;
        const double x = x0 + s * kStringGap;
        p.setPen(QPen(ink, 4));
        p.drawLine(QPointF(x - 14, openY - 14), QPointF(x + 14, openY + 14));
        p.drawLine(QPointF(x - 14, openY + 14), QPointF(x + 14, openY - 14));
    }
    for (const auto& m : d.marks) {
        if (m.string < 0 || m.string >= strings) continue;
        const double x = x0 + m.string * kStringGap;
        if (m.fret == 0) {
            drawMark(p, QPointF(x, openY), kDotRadius * 0.8, m, true);
            continue;
        }
        // Fretted marks count rows from the first fret, clamped to 1: with firstFret 5, fret 7 is
        // row 2, drawn in the middle of the third row. Marks above or below the window are
        // dropped.
        const int row = m.fret - std::max(1, d.firstFret);
        if (row < 0 || row >= rows) continue;
        drawMark(p, QPointF(x, y0 + (row + 0.5) * kFretGap), kDotRadius, m, false);
    }
    p.setPen(ink);
    drawText(p, QRectF(cell.x(), yEnd + 10, cell.width(), kCellCaption - 20),
             Qt::AlignHCenter | Qt::AlignTop, q(d.caption), font(28));
}

// Draws one page from its top left corner; the caller moves or scales the painter to the page.
// Only diagrams placed on this page are drawn.
void drawPage(QPainter& p, const ChartDocument& doc, const ChartLayout& layout, int page) {
    p.setPen(QColor(20, 20, 20));
    const double width = layout.pageWidth - 2 * kMargin;
    drawText(p, QRectF(kMargin, kMargin, width, 80), Qt::AlignLeft | Qt::AlignTop, q(doc.title),
             font(62, true));
    drawText(p, QRectF(kMargin, kMargin + 85, width, 50), Qt::AlignLeft | Qt::AlignTop,
             q(doc.subtitle), font(34));
    p.setPen(QPen(QColor(150, 150, 150), 3));
    p.drawLine(QPointF(kMargin, kMargin + kHeader - 20),
               QPointF(layout.pageWidth - kMargin, kMargin + kHeader - 20));
    for (std::size_t i = 0; i < doc.diagrams.size(); ++i) {
        // Placements run in step with diagrams, one each, as layoutChart makes them.
        const auto& at = layout.placements[i];
        if (at.page != page) continue;
        drawDiagram(p, doc.diagrams[i], QRectF(at.x, at.y, at.width, at.height));
    }
    p.setPen(QColor(90, 90, 90));
    drawText(p, QRectF(kMargin, layout.pageHeight - kMargin - 40, width, 50),
             Qt::AlignRight | Qt::AlignBottom,
             QStringLiteral("%1 / %2").arg(page + 1).arg(layout.pages), font(30));
}

// Only the text is lowered, so the tail must already be lower case, as ".svg" and ".pdf" are.
bool endsWith(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i])
            return false;
    return true;
}

}  // namespace

std::optional<ChartPaper> parseChartPaper(const std::string& text) {
    std::string lower;
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "a4") return ChartPaper::A4;
    if (lower == "letter") return ChartPaper::Letter;
    return std::nullopt;
}

ChartLayout layoutChart(const ChartDocument& document, ChartPaper paper) {
    ChartLayout layout;
    // A4 is 210 x 297 mm; Letter 8.5 x 11 in.
    layout.pageWidth = paper == ChartPaper::A4 ? 2100 : 2159;
    layout.pageHeight = paper == ChartPaper::A4 ? 2970 : 2794;
    const double left = kMargin, right = layout.pageWidth - kMargin;
    const double top = kMargin + kHeader, bottom = layout.pageHeight - kMargin - kFooter;
    int page = 0;
    double x = left, y = top, rowHeight = 0;
    for (const auto& d : document.diagrams) {
        const double w = cellWidth(d), h = cellHeight(d);
        // A new row only when this one already holds a cell, so a cell wider than the printable
        // width still sits alone on a row instead of after an empty one.
        if (x > left && x + w > right) {  // next row
            x = left;
            y += rowHeight;
            rowHeight = 0;
        }
        // Likewise a new page only when this one holds something, so a cell taller than the page
        // is still placed.
        if (y > top && y + h > bottom) {  // next page
            ++page;
            x = left;
            y = top;
            rowHeight = 0;
        }
        layout.placements.push_back({page, x, y, w, h});
        x += w;
        rowHeight = std::max(rowHeight, h);
    }
    // Spread each row's cells over the width, so that the pages look set rather than piled.
    for (std::size_t i = 0; i < layout.placements.size();) {
        // Gathers the run of cells sharing a page and a top edge, that is one row, then shares the
        // row's spare width equally among them. On A4 the width is 1800: three cells of 530 use
        // 1590, each gains 70 and they sit at 150, 750 and 1350. An overfull row gains nothing.
        std::size_t j = i;
        double used = 0;
        while (j < layout.placements.size() && layout.placements[j].page == layout.placements[i].page &&
               layout.placements[j].y == layout.placements[i].y)
            used += layout.placements[j++].width;
        const double spare = std::max(0.0, (right - left - used) / static_cast<double>(j - i));
        double at = left;
        for (std::size_t k = i; k < j; ++k) {
            layout.placements[k].x = at;
            layout.placements[k].width += spare;
            at += layout.placements[k].width;
        }
        i = j;
    }
    // An empty document still has one page, with header and number.
    layout.pages = document.diagrams.empty() ? 1 : page + 1;
    return layout;
}

std::optional<ChartWritten> writeChart(const ChartDocument& document, ChartPaper paper,
                                       const std::string& path, std::string* error) {
    const auto fail = [&](const std::string& why) -> std::optional<ChartWritten> {
        if (error) *error = why;
        return std::nullopt;
    };
    const bool svg = endsWith(path, ".svg");
    // The ending is matched in any case, so ".SVG" and ".Pdf" are taken too.
    if (!svg && !endsWith(path, ".pdf")) return fail("a chart is written as .pdf or .svg");
    const ChartLayout layout = layoutChart(document, paper);
    QFile file(q(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail("cannot write " + path + ": " + file.errorString().toStdString());

    bool painted = false;
    if (svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setTitle(q(document.title));
        generator.setDescription(q(document.subtitle));
        // One unit is a tenth of a millimetre; the pages stand one under the other.
        generator.setResolution(254);
        const QSize size(static_cast<int>(layout.pageWidth),
                         static_cast<int>(layout.pageHeight) * layout.pages);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        QPainter p;
        if (p.begin(&generator)) {
            p.setRenderHint(QPainter::Antialiasing);
            for (int page = 0; page < layout.pages; ++page) {
                p.save();
                p.translate(0, page * layout.pageHeight);
                drawPage(p, document, layout, page);
                p.restore();
            }
            painted = p.end();
        }
    } else {
        QPdfWriter writer(&file);
        writer.setTitle(q(document.title));
        writer.setCreator(QStringLiteral("Doveded"));
        writer.setPageSize(QPageSize(paper == ChartPaper::A4 ? QPageSize::A4 : QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(600);
        QPainter p;
        if (p.begin(&writer)) {
            p.setRenderHint(QPainter::Antialiasing);
            // Turns tenths of a millimetre into 600 dpi dots: 2100 units become about 4961 dots,
            // 210 mm.
            const double scale = writer.resolution() / 254.0;
            for (int page = 0; page < layout.pages; ++page) {
                // Every page but the first needs a new PDF page before drawing.
                if (page > 0) writer.newPage();
                p.save();
                p.scale(scale, scale);
                drawPage(p, document, layout, page);
                p.restore();
            }
            painted = p.end();
        }
    }
    file.close();
    // A painter that would not begin or end, or a failed write, removes the file, so no partial
    // chart is left at the path.
    if (!painted || file.error() != QFileDevice::NoError) {
        QFile::remove(q(path));
        return fail("could not draw the chart into " + path);
    }
    return ChartWritten{layout.pages, static_cast<int>(document.diagrams.size())};
}

}  // namespace doveded
