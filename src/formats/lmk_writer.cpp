/*
 * Writes a list of specimens as LMK text, one block of keyword lines after another. WriteLmkFile
 * fixes the order within a block: landmarks, curves, outlines, then the image, ID, comment,
 * variables and scale. The helpers above it each append one section or line to the same
 * TextWriter, so the order of the calls is the order in the file. SaveLmkFile wraps this for a
 * path: it opens the writer, gives it the platform that the loop needs for event handling, and
 * closes it at the end.
 */
#include "formats/lmk_file.h"
#include "formats/text_writer.h"
#include "model/platform.h"

namespace marlix {

namespace {

constexpr int kCoordPrecision = 7;
constexpr int kCoordDigits = 5;

void writeCount(TextWriter& f, std::string_view keyword, long long n)
{
    f.write(keyword);
    f.writeInt(n);
    f.endLine();
}

void writeCoord(TextWriter& f, double v, NumberFormat fmt)
{
    f.writeReal(v, kCoordPrecision, kCoordDigits, fmt.decimal, fmt.fullPrecision);
}

void writeLandmarks(TextWriter& f, const TSpecimen& s, NumberFormat fmt)
{
    const int n = s.nLM();
    if (s.nDims() == 2) {
        writeCount(f, "LM=", n);
        const Txy* xy = s.xy();
        // The point array is read directly only when it exists and holds at least n points;
        // otherwise each point is fetched through GetXY. Landmark numbers start at 1 and the array
        // at 0, hence i - 1.
        const bool direct = xy && xy->n() >= n;
        for (int i = 1; i <= n; ++i) {
            const Tcoords p = direct ? xy->data()[static_cast<std::size_t>(i - 1)] : s.GetXY(i);
            writeCoord(f, p.x, fmt);
            f.put(' ');
            writeCoord(f, p.y, fmt);
            f.endLine();
        }
    } else {
        writeCount(f, "LM3=", n);
        const Txyz* xyz = s.xyz();
        const bool direct = xyz && xyz->n() >= n;
        for (int i = 1; i <= n; ++i) {
            const Tcoords3 p = direct ? xyz->data()[static_cast<std::size_t>(i - 1)]
                                      : Tcoords3{s.getXY3(i, 1), s.getXY3(i, 2), s.getXY3(i, 3)};
            writeCoord(f, p.x, fmt);
            f.put(' ');
            writeCoord(f, p.y, fmt);
            f.put(' ');
            writeCoord(f, p.z, fmt);
            f.endLine();
        }
    }
}

void writeCurves(TextWriter& f, const TSpecimen& s, NumberFormat fmt)
{
    // Without curves there is no CURVES= line at all, not one with a zero count.
    if (s.nCurves() == 0)
        return;
    writeCount(f, "CURVES=", s.nCurves());
    for (const Txy& curve : s.Curves()->all()) {
        // A curve without points still gets its block so the file reads back.
        writeCount(f, "POINTS=", curve.n());
        for (const Tcoords& p : curve.data()) {
            writeCoord(f, p.x, fmt);
            f.put(' ');
            writeCoord(f, p.y, fmt);
            f.endLine();
        }
    }
}

void writeOutline(TextWriter& f, const TOutline& o, NumberFormat fmt)
{
    const int n = o.n();
    switch (o.kind()) {
    case OutlineChain:
        writeCount(f, "CHAIN=", n);
        f.writeInt(o.x1());
        f.put(' ');
        f.writeInt(o.y1());
        f.endLine();
        for (int i = 1; i <= n; ++i) {
            f.put(static_cast<char>('0' + o.geti(i) % 10));
            // A line holds 100 chain codes. With 250 codes the loop ends two lines and the check
            // after it ends the last one of 50; with 200 that check does nothing, so no blank line
            // follows.
            if (i % 100 == 0)
                f.endLine();
        }
        if (n % 100 != 0)
            f.endLine();
        break;
    case OutlineRadii:
        f.write("RADII=");
        // The direction travels as the sign of the count: 36 clockwise radii give "RADII=-36".
        if (o.clockwise())
            f.put('-');
        f.writeInt(n);
        f.endLine();
        f.writeInt(o.x1());
        f.put(' ');
        f.writeInt(o.y1());
        f.put(' ');
        writeCoord(f, o.xBar(), fmt);
        f.put(' ');
        writeCoord(f, o.yBar(), fmt);
        f.endLine();
        for (int i = 1; i <= n; ++i) {
            f.put(' ');
            writeCoord(f, o.getri(i), fmt);
            // Twenty radii to a line, each with a blank before it; 45 radii make lines of 20, 20
            // and 5.
            if (i % 20 == 0)
                f.endLine();
        }
        if (n % 20 != 0)
            f.endLine();
        break;
    case OutlineRadiiXY:
        writeCount(f, "RADIIXY=", n);
        for (int i = 1; i <= n; ++i) {
            f.writeInt(o.getRij(i, 1));
            f.put(' ');
            f.writeInt(o.getRij(i, 2));
            f.endLine();
        }
        break;
    case OutlineXY:
        // The same keyword as a curve's block, but with integer coordinates; the CURVES= or
        // OUTLINES= line above tells the two apart.
        writeCount(f, "POINTS=", n);
        for (int i = 1; i <= n; ++i) {
            f.writeInt(o.getPij(i, 1));
            f.put(' ');
            f.writeInt(o.getPij(i, 2));
            f.endLine();
        }
        break;
    }
}

void writeText(TextWriter& f, std::string_view keyword, const std::string& text)
{
    if (text.empty())
        return;
    f.write(keyword);
    f.writeLine(text);
}

}  // namespace

void WriteLmkFile(TextWriter& file, TdataList& list, NumberFormat fmt)
{
    int written = 0;
    for (TSpecimen& s : list.all()) {
        // Changes the specimen in the caller's list, so the list cannot be const. It is done
        // before any line of the specimen is written.
        if (s.ImageFn().empty()) {
            s.MinMax();
            s.setBaseY(s.yMax());
        }
        writeLandmarks(file, s, fmt);
        writeCurves(file, s, fmt);
        // Both a null list and an empty one leave out the OUTLINES= line.
        if (const TOutlineList* outlines = s.OutlineList(); outlines && outlines->Count() > 0) {
            writeCount(file, "OUTLINES=", outlines->Count());
            for (const TOutline& o : outlines->all())
                writeOutline(file, o, fmt);
        }
        writeText(file, "IMAGE=", s.ImageFn());
        writeText(file, "ID=", s.ID());
        writeText(file, "COMMENT=", s.comment());
        writeText(file, "VARIABLES=", s.Variables());
        // Scales of 0 and 1 write no line, so the two look the same in the file.
        if (s.scale() != 0 && s.scale() != 1) {
            file.write("SCALE=");
            file.writeReal(s.scale(), 8, 6, fmt.decimal, fmt.fullPrecision);
            file.endLine();
        }
        // Counts first and then tests, so events are handled after specimens 200, 400 and so on,
        // not before the first.
        if (++written % 200 == 0)
            file.platform().processEvents();
    }
}

void SaveLmkFile(const std::filesystem::path& path, TdataList& list, NumberFormat fmt, Platform& platform)
{
    TextWriter writer(path);
    // Must come before WriteLmkFile, which asks the writer for its platform at every 200th
    // specimen.
    writer.setPlatform(platform);
    WriteLmkFile(writer, list, fmt);
    writer.close();
}

}  // namespace marlix
