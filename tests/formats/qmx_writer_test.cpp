/*
 * Checks the export of landmark lists as QMX, CSV and MATLAB text. Helpers build small lists,
 * which are written to a memory TextWriter and compared with reference files, with line and field
 * counts, or with what the QMX reader gives back. The refusal tests also require that nothing has
 * been written by the time the error is raised. The last tests go through WriteDataFile to real
 * paths, where the extension picks the writer and a refused or failed write must leave the
 * directory as it was.
 */
#include "formats/qmx_writer.h"

#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <unistd.h>

using namespace marlix;
using testing::ThrowsMessage;

namespace {

// The macro must be a string set by the build. The qmx directory also holds the CSV and MATLAB
// reference files.
const std::filesystem::path dataDir = std::filesystem::path(MARLIX_TEST_DATA_DIR) / "qmx";

// Binary mode keeps CR LF as it stands, so comparisons are byte for byte. A file that cannot be
// opened gives an empty string, so a missing reference shows up as a mismatch and not as an error
// of its own.
std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The number of points sizes the specimen first, because std::copy writes into storage that must
// already exist. The reference returned is the one the list hands back after taking ownership.
TSpecimen& add2D(TdataList& list, std::string id, std::vector<Tcoords> pts, double scale = 0,
                 std::string image = {})
{
    auto s = std::make_unique<TSpecimen>(static_cast<int>(pts.size()), 2);
    std::copy(pts.begin(), pts.end(), s->xy()->data().begin());
    s->setID(std::move(id));
    s->setScale(scale);
    s->setImageFn(std::move(image));
    return list.Add(std::move(s));
}

// As add2D, but the points go through xyz(); scale and image name keep what the constructor gives
// them.
TSpecimen& add3D(TdataList& list, std::string id, std::vector<Tcoords3> pts)
{
    auto s = std::make_unique<TSpecimen>(static_cast<int>(pts.size()), 3);
    std::copy(pts.begin(), pts.end(), s->xyz()->data().begin());
    s->setID(std::move(id));
    return list.Add(std::move(s));
}

/// Three 2-D specimens of 4 landmarks: an ID with a blank, an empty ID,
/// scales 0, 0.5 and 2, image names with and without directories.
TdataList smallList2D()
{
    TdataList list;
    add2D(list, "A", {{1, 2}, {3, 4}, {5, 6}, {7.5, -8.25}}, 0, "C:\\photos\\a wing.jpg");
    // The last landmark has more digits than the round-trip test uses, so the reference files also
    // fix how long values are written.
    add2D(list, "Left wing", {{10, 20}, {30, 40}, {-0.5, 0.25}, {123.456789, 0.000123456}}, 0.5);
    add2D(list, "", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 2, "dir/b.tif");
    return list;
}

TdataList smallList3D()
{
    TdataList list;
    add3D(list, "P", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    add3D(list, "Q", {{-1, -2, -3}, {0.5, 0.25, 0.125}, {100, 200, 300}});
    return list;
}

// At namespace scope, so the lambdas in the case tables can use both formats without capturing
// them.
const NumberFormat point = NumberFormat::fromDecimal('.');
const NumberFormat comma = NumberFormat::fromDecimal(',');

// Splits at CR LF and drops the line ends: "a\r\nb\r\n" gives two lines and no empty third. A rest
// without CR LF fails the test and is left out of the result; a lone LF stays inside its line.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns one. The break below then ends the loop.
        EXPECT_NE(end, std::string::npos) << "line without CR LF";
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Runs of blanks count as one separator and a trailing blank adds nothing. A label with a blank
// inside would count twice, so the counting tests use labels without blanks.
std::size_t countFields(const std::string& line)
{
    std::istringstream in(line);
    std::size_t n = 0;
    std::string field;
    while (in >> field)
        ++n;
    return n;
}

using test::TempDir;

// Counts event calls and follows the depth of the busy cursor, so a test can see both that it was
// shown and that it was taken back.
class RecordingPlatform : public Platform {
public:
    void processEvents() override { ++events; }
    void pushBusyCursor() override { maxBusy = std::max(maxBusy, ++busy); }
    void popBusyCursor() override { --busy; }
    void showError(std::string_view) override {}
    bool askYesNo(std::string_view) override { return false; }
    int events = 0;
    int busy = 0;
    // Deepest level reached. After balanced pushes and pops busy is 0 again and could not show
    // that a cursor was ever pushed.
    int maxBusy = 0;
};

}  // namespace

TEST(LandmarkExport, MatchesHandWrittenFiles)
{
    using Write = std::function<void(TextWriter&, const TdataList&)>;
    struct Case {
        const char* expected;
        TdataList (*list)();
        Write write;
    };
    // In the QMX calls the second flag goes with the "separate" files and the third with
    // "one_per_line". In the CSV calls the first goes with "scaled" and the last with "ids".
    const Case cases[] = {
        {"one_matrix_2d.qmx", smallList2D,
         [](TextWriter& f, const TdataList& l) { WriteQmxLandmarks(f, l, point, false, false, false); }},
        {"separate_2d.qmx", smallList2D,
         [](TextWriter& f, const TdataList& l) { WriteQmxLandmarks(f, l, point, false, true, false); }},
        {"csv_2d_scaled_images.csv", smallList2D,
         [](TextWriter& f, const TdataList& l) { WriteCsvLandmarks(f, l, point, true, false); }},
        {"csv_2d_comma_ids.csv", smallList2D,
         [](TextWriter& f, const TdataList& l) { WriteCsvLandmarks(f, l, comma, false, true); }},
        {"matlab_2d.m", smallList2D, [](TextWriter& f, const TdataList& l) { WriteMatlabLandmarks(f, l, false); }},
        {"one_matrix_3d.qmx", smallList3D,
         [](TextWriter& f, const TdataList& l) { WriteQmxLandmarks(f, l, point, false, false, false); }},
        {"separate_3d_one_per_line.qmx", smallList3D,
         [](TextWriter& f, const TdataList& l) { WriteQmxLandmarks(f, l, point, false, true, true); }},
        {"csv_3d.csv", smallList3D,
         [](TextWriter& f, const TdataList& l) { WriteCsvLandmarks(f, l, point, false, true); }},
        {"matlab_3d.m", smallList3D, [](TextWriter& f, const TdataList& l) { WriteMatlabLandmarks(f, l, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const TdataList list = c.list();
        auto out = TextWriter::toMemory();
        c.write(out, list);
        // The whole text is compared, so blanks, digits and line ends count as much as the values.
        EXPECT_EQ(out.str(), fileBytes(dataDir / c.expected));
    }
}

TEST(LandmarkExport, MatlabAlwaysWritesDecimalPoint)
{
    // MATLAB reads "1,5" as two numbers; the script keeps '.' whatever the setting.
    TdataList list;
    add2D(list, "A", {{1.5, 2}, {3, 4}, {5, 6}});
    auto out = TextWriter::toMemory();
    WriteMatlabLandmarks(out, list, false);
    // One specimen fills one row, landmark after landmark: (1.5, 2), (3, 4), (5, 6) become six
    // numbers with five decimals each.
    EXPECT_THAT(out.str(), testing::HasSubstr("Matrix =[1.50000 2.00000 3.00000 4.00000 5.00000 6.00000 ];\r\n"));
}

TEST(LandmarkExport, RefusesMixedShapesBeforeWritingAnything)
{
    struct Case {
        const char* name;
        std::function<void(TdataList&)> build;
        const char* message;
    };
    const Case cases[] = {
        {"second has more landmarks",
         [](TdataList& l) {
             add2D(l, "a", {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
             add2D(l, "b", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 2}});
         },
         "All specimens must have\nsame number of landmarks."},
        {"third is 3-D",
         [](TdataList& l) {
             // All three have 3 landmarks and the first two agree in everything, so the check must
             // reach the third specimen and look at its dimensions.
             add2D(l, "a", {{0, 0}, {1, 0}, {1, 1}});
             add2D(l, "b", {{0, 0}, {1, 0}, {1, 1}});
             add3D(l, "c", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
         },
         "All specimens must have\nsame number of dimensions."},
        {"landmarks tested before dimensions",
         [](TdataList& l) {
             // Both rules are broken here, 3 landmarks against 4 and 2-D against 3-D; the expected
             // message shows which is tested first.
             add2D(l, "a", {{0, 0}, {1, 0}, {1, 1}});
             add3D(l, "b", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 2, 2}});
         },
         "All specimens must have\nsame number of landmarks."},
    };
    using Write = std::function<void(TextWriter&, const TdataList&)>;
    const Write writers[] = {
        [](TextWriter& f, const TdataList& l) { WriteQmxLandmarks(f, l, point, false, false, false); },
        [](TextWriter& f, const TdataList& l) { WriteQmxLandmarks(f, l, point, true, true, true); },
        [](TextWriter& f, const TdataList& l) { WriteCsvLandmarks(f, l, point, true, true); },
        [](TextWriter& f, const TdataList& l) { WriteMatlabLandmarks(f, l, true); },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TdataList list;
        c.build(list);
        for (const auto& write : writers) {
            // A fresh writer for each call, so the emptiness check below speaks for this call
            // alone. It fails if a header goes out before the shapes are compared.
            auto out = TextWriter::toMemory();
            EXPECT_THAT([&] { write(out, list); }, ThrowsMessage<ElmkException>(testing::StrEq(c.message)));
            EXPECT_EQ(out.str(), "");
        }
    }
}

TEST(LandmarkExport, QmxRefusesDataWithoutRowsOrColumns)
{
    TdataList empty;
    auto out = TextWriter::toMemory();
    EXPECT_THAT([&] { WriteQmxLandmarks(out, empty, point, false, false, false); },
                ThrowsMessage<ElmkException>(testing::StrEq("No specimens to write.")));
    TdataList noLandmarks;
    // The list now has a specimen, so the first refusal no longer applies and the missing
    // landmarks must be noticed.
    noLandmarks.Add(std::make_unique<TSpecimen>(0, 2));
    EXPECT_THAT([&] { WriteQmxLandmarks(out, noLandmarks, point, false, true, false); },
                ThrowsMessage<ElmkException>(
                    testing::StrEq("Specimens without landmarks cannot be written to a QMX file.")));
    // Both refusals used the same writer, so one check covers them.
    EXPECT_EQ(out.str(), "");
}

TEST(LandmarkExport, LabelsWithoutBlanksAndNeverEmpty)
{
    // "12 " is how the LMK reader stores ID=12; an ID of blanks alone would
    // leave a hole in the row labels, so its position stands in.
    TdataList list;
    add2D(list, "12 ", {{0, 0}, {1, 0}, {1, 1}});
    add2D(list, "Left wing", {{0, 0}, {1, 0}, {1, 1}});
    add2D(list, " ", {{0, 0}, {1, 0}, {1, 1}});
    auto qmx = TextWriter::toMemory();
    WriteQmxLandmarks(qmx, list, point, false, false, false);
    const auto lines = linesOf(qmx.str());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], " 12");
    EXPECT_EQ(lines[2], " Left_wing 3");

    auto csv = TextWriter::toMemory();
    WriteCsvLandmarks(csv, list, point, false, true);
    const auto csvLines = linesOf(csv.str());
    // Two lines come before the three specimens, so specimen k stands at index k + 1.
    ASSERT_EQ(csvLines.size(), 5u);
    EXPECT_THAT(csvLines[2], testing::StartsWith("12,"));
    EXPECT_THAT(csvLines[3], testing::StartsWith("Left_wing,"));
    // The CSV form puts "Specimen_" before the position, where QMX and MATLAB use the bare number.
    EXPECT_THAT(csvLines[4], testing::StartsWith("Specimen_3,"));

    auto m = TextWriter::toMemory();
    WriteMatlabLandmarks(m, list, false);
    EXPECT_EQ(linesOf(m.str())[1], "SpecimenLabels = ['12' 'Left_wing' '3'];");
}

TEST(LandmarkExport, QmxLineBreaks)
{
    // Labels: a line end after the first, then after every 200 more and after
    // a remainder. Values: a line end after every 20th landmark and after the last.
    struct Case {
        int specimens;
        int landmarks;
        std::vector<std::size_t> rowLabelLines;
        std::vector<std::size_t> colLabelLines;
        std::vector<std::size_t> valueLines;  // values per line of one row
    };
    // Example 202 x 25: the row labels split as 1 + 200 + 1. The 25 landmarks make 50 columns,
    // labelled as 1 + 49, and 50 values per row, written as 40 + 10 because 20 landmarks of 2
    // values fill a line. With 401 specimens 1 + 200 + 200 comes out even, and no empty line may
    // follow.
    const Case cases[] = {
        {1, 3, {1}, {1, 5}, {6}},
        {201, 20, {1, 200}, {1, 39}, {40}},
        {202, 25, {1, 200, 1}, {1, 49}, {40, 10}},
        {401, 40, {1, 200, 200}, {1, 79}, {40, 40}},
        {3, 101, {1, 2}, {1, 200, 1}, {40, 40, 40, 40, 40, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.specimens) + " x " + std::to_string(c.landmarks));
        TdataList list;
        // Only the number of values on a line matters here, so the points are left at their
        // default.
        std::vector<Tcoords> pts(static_cast<std::size_t>(c.landmarks));
        for (int k = 0; k < c.specimens; ++k)
            add2D(list, "s" + std::to_string(k + 1), pts);
        auto out = TextWriter::toMemory();
        WriteQmxLandmarks(out, list, point, false, false, false);
        const auto lines = linesOf(out.str());
        std::vector<std::size_t> counts;
        // Starts at 1 to pass over the heading line.
        for (std::size_t i = 1; i < lines.size(); ++i)
            counts.push_back(countFields(lines[i]));
        std::vector<std::size_t> expected = c.rowLabelLines;
        expected.insert(expected.end(), c.colLabelLines.begin(), c.colLabelLines.end());
        // Each specimen is a matrix row that starts on a new line, so the value pattern repeats
        // for each one.
        for (int k = 0; k < c.specimens; ++k)
            expected.insert(expected.end(), c.valueLines.begin(), c.valueLines.end());
        EXPECT_EQ(counts, expected);
    }
}

TEST(LandmarkExport, SeparateMatricesBreakEveryTwentyLandmarks)
{
    TdataList list;
    add2D(list, "a", std::vector<Tcoords>(45));
    auto out = TextWriter::toMemory();
    WriteQmxLandmarks(out, list, point, false, true, false);
    const auto lines = linesOf(out.str());
    // Four lines come before the values, and 45 landmarks of 2 values make 90 numbers, split as 40
    // + 40 + 10: seven lines in all.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "1 45L 2L 0");
    // All 45 row labels share one line; the break after the first label belongs to the one-matrix
    // form.
    EXPECT_EQ(countFields(lines[2]), 45u);
    EXPECT_EQ(lines[3], "X Y ");
    EXPECT_EQ(countFields(lines[4]), 40u);
    EXPECT_EQ(countFields(lines[5]), 40u);
    EXPECT_EQ(countFields(lines[6]), 10u);
}

TEST(LandmarkExport, BusyCursorAndEventsEvery200Specimens)
{
    RecordingPlatform rec;
    TdataList list;
    for (int k = 0; k < 450; ++k)
        add2D(list, "s", {{0, 0}, {1, 0}, {1, 1}});
    for (int form = 0; form < 4; ++form) {
        SCOPED_TRACE(form);
        // busy is not reset: a push left open by one form would also spoil the checks of the forms
        // after it.
        rec.events = 0;
        rec.maxBusy = 0;
        auto out = TextWriter::toMemory();
        out.setPlatform(rec);
        if (form == 0)
            WriteQmxLandmarks(out, list, point, false, false, false);
        else if (form == 1)
            WriteQmxLandmarks(out, list, point, false, true, true);
        else if (form == 2)
            WriteCsvLandmarks(out, list, point, false, true);
        else
            WriteMatlabLandmarks(out, list, false);
        // 450 specimens pass the 200 mark twice, at 200 and 400; the remaining 50 bring no further
        // call.
        EXPECT_EQ(rec.events, 2);
        EXPECT_EQ(rec.maxBusy, 1);
        EXPECT_EQ(rec.busy, 0);
    }
}

TEST(LandmarkExport, QmxRoundTrip)
{
    struct Case {
        int dims;
        char decimal;
    };
    const Case cases[] = {{2, '.'}, {2, ','}, {3, '.'}, {3, ','}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dims) + "D, decimal " + c.decimal);
        const NumberFormat format = NumberFormat::fromDecimal(c.decimal);
        // 230 specimens (labels over three lines), 23 landmarks (rows over two
        // lines); values with at most five decimals and six significant digits.
        TdataList list;
        // A fixed seed gives the same values in each run, and unsigned arithmetic wraps without
        // undefined behaviour.
        unsigned seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            // The remainder is 0 to 199998, so the result runs from -99.999 to 99.999. The cast to
            // int comes before the subtraction, which would wrap in unsigned. The shift drops the
            // low bits, which repeat quickly in this kind of generator.
            return static_cast<double>(static_cast<int>((seed >> 8) % 199999) - 99999) / 1000.0;
        };
        for (int k = 1; k <= 230; ++k) {
            auto s = std::make_unique<TSpecimen>(23, c.dims);
            for (int i = 1; i <= 23; ++i)
                for (int j = 1; j <= c.dims; ++j)
                    s->putXY3(i, j, next());
            // Each seventh ID is empty. The writer puts the position in its place, so specimen 7
            // comes back as "7", which the ID check below allows for.
            s->setID(k % 7 == 0 ? "" : "wing" + std::to_string(k) + ".tif");
            list.Add(std::move(s));
        }
        auto out = TextWriter::toMemory();
        WriteQmxLandmarks(out, list, format, false, false, false);

        auto in = TextReader::fromString(out.str());
        TdataList back;
        TSpecimen* last = nullptr;
        ASSERT_TRUE(ReadQmxLandmarks(in, format, last, back));
        ASSERT_EQ(back.Count(), list.Count());
        // The reader must leave last pointing at the final specimen inside the list it filled.
        EXPECT_EQ(last, &back[back.Count() - 1]);
        for (int k = 0; k < list.Count(); ++k) {
            const TSpecimen& a = list[k];
            const TSpecimen& b = back[k];
            ASSERT_EQ(b.nDims(), c.dims);
            ASSERT_EQ(b.nLM(), 23);
            EXPECT_EQ(b.ID(), a.ID().empty() ? std::to_string(k + 1) : a.ID());
            // Exact equality is right here: a whole number divided by 1000.0 is the double nearest
            // to that decimal, and correct parsing of the written text yields the same double.
            for (int i = 1; i <= 23; ++i)
                for (int j = 1; j <= c.dims; ++j)
                    ASSERT_EQ(b.getXY3(i, j), a.getXY3(i, j)) << "specimen " << k + 1 << " landmark " << i;
        }
    }
}

TEST(WriteDataFile, ChoosesWriterByExtension)
{
    TempDir dir;
    TdataList list = smallList2D();
    // A second list built the same way supplies the expected text. The first goes through three
    // writes in a row, so a write that changed its coordinates would show in the next comparison.
    const TdataList expected = smallList2D();

    // The extension is matched whatever its case.
    WriteDataFile(dir.path() / "out.QMX", list, point);
    auto qmx = TextWriter::toMemory();
    WriteQmxLandmarks(qmx, expected, point, true, false, false);
    EXPECT_EQ(fileBytes(dir.path() / "out.QMX"), qmx.str());

    WriteDataFile(dir.path() / "out.csv", list, point);
    EXPECT_EQ(fileBytes(dir.path() / "out.csv"), fileBytes(dataDir / "csv_2d_scaled_images.csv"));

    WriteDataFile(dir.path() / "out.m", list, point);
    auto m = TextWriter::toMemory();
    WriteMatlabLandmarks(m, expected, true);
    EXPECT_EQ(fileBytes(dir.path() / "out.m"), m.str());
}

TEST(WriteDataFile, RefusalsLeaveNoFileBehind)
{
    TempDir dir;
    TdataList list = smallList2D();
    EXPECT_THAT([&] { WriteDataFile(dir.path() / "out.txt", list, point); },
                ThrowsMessage<ElmkException>(testing::StrEq("File extension must be QMX or LMK.")));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.txt"));

    // Five landmarks against four make the list mixed, so the accepted extensions below now fail
    // on its shape.
    add2D(list, "odd", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    {
        // The inner block closes the stream, so "old" is on disk before the refused write.
        std::ofstream old(dir.path() / "keep.qmx");
        old << "old";
    }
    EXPECT_THAT([&] { WriteDataFile(dir.path() / "keep.qmx", list, point); },
                ThrowsMessage<ElmkException>(testing::StrEq("All specimens must have\nsame number of landmarks.")));
    EXPECT_EQ(fileBytes(dir.path() / "keep.qmx"), "old");
    EXPECT_THAT([&] { WriteDataFile(dir.path() / "new.csv", list, point); },
                ThrowsMessage<ElmkException>(testing::StrEq("All specimens must have\nsame number of landmarks.")));
    // With keep.qmx the old content had to survive; here no file existed and none may appear.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "new.csv"));
}

TEST(WriteDataFile, FailedWriteLeavesNoPartialFile)
{
    // Writes to this Linux device fail as on a full disk; other systems may lack it.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    // The link gives the device a name with an accepted extension, so the call gets as far as
    // writing.
    const auto link = dir.path() / "full.qmx";
    std::filesystem::create_symlink("/dev/full", link);
    TdataList list = smallList2D();
    EXPECT_THROW(WriteDataFile(link, list, point), FileError);
    // The target is as it was (a link to the device) and nothing else is left.
    EXPECT_EQ(std::filesystem::read_symlink(link), "/dev/full");
    // The distance between the two iterators is the number of directory entries: the link and no
    // leftover temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}
