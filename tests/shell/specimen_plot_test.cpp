// The specimen pictures without a window: text made valid for XML, and the
// marks of the grid (landmarks upwards, each mark naming what it shows),
// and the inks a window paints with agreeing with the SVG's style sheet.

#include "shell/specimen_plot.h"

#include "formats/text_writer.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

namespace marlix {
namespace {

TEST(XmlText, KeepsValidUtf8EscapesSpecialsAndTakesOtherBytesAsLatin1)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // Bytes that do not form valid UTF-8 are encoded one at a time as Latin-1: C0 AF becomes C3 80
    // for C0 and C2 AF for AF. The last text is split after \x01 because a hex escape takes in
    // every hex digit that follows, and b is one.
    const Case cases[] = {
        {"W-01", "W-01"},
        {"a&b<c>\"d\"'e'", "a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;"},
        {"M\xc3\xbcller \xe2\x80\xa6 \xf0\x9f\x90\x9f", "M\xc3\xbcller \xe2\x80\xa6 \xf0\x9f\x90\x9f"},
        {"M\xfcller", "M\xc3\xbcller"},                     // Latin-1
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                   // overlong '/'
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},       // a surrogate
        {"\xef\xbf\xbe", "\xc3\xaf\xc2\xbf\xc2\xbe"},       // U+FFFE
        {"\xe2\x80", "\xc3\xa2\xc2\x80"},                   // cut short
        {"a\x01" "b\tc\x1f", "ab\tc"},                      // controls dropped, tab kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XmlText(c.text), c.expected);
    }
}

TEST(InkStyle, AgreesWithTheSvgStyleSheet)
{
    const test::TempDir dir;
    // The loop covers the inks from Frame to Swapped as the enum orders them; an ink placed
    // outside these two would go untested.
    for (int i = static_cast<int>(PlotInk::Frame); i <= static_cast<int>(PlotInk::Swapped); ++i) {
        const auto ink = static_cast<PlotInk>(i);
        const PlotInkStyle style = InkStyle(ink);
        PlotMark mark;
        mark.ink = ink;
        // Picks a kind of mark that suits the style. The font size is asked first, so a style with
        // both a font size and a fill is drawn as text; Cloud is named because the tests before it
        // do not make it a dot.
        mark.kind = style.fontSize > 0        ? PlotMark::Kind::Text
                    : *style.fill != '\0'     ? PlotMark::Kind::Dot
                    : style.radius > 2         ? PlotMark::Kind::Ring
                    : ink == PlotInk::Cloud    ? PlotMark::Kind::Dot
                                               : PlotMark::Kind::Line;
        mark.text = "x";
        PlotScene scene;
        scene.width = scene.height = 10;
        scene.marks.push_back(mark);
        {
            // The writer is closed and its block left before the file is read back, so the whole
            // picture is on disk by then.
            TextWriter file(PathFromName(dir / "ink.svg"));
            WriteSvgScene(file, scene);
            file.close();
        }
        const std::string svg = test::ReadBytes(PathFromName(dir / "ink.svg"));
        const std::size_t at = svg.find("class=\"");
        ASSERT_NE(at, std::string::npos) << i;
        // class=" is 7 characters long, so the name starts at at + 7 and runs to the next quote.
        // The scene has a single mark, and the first class attribute is taken as its own.
        const std::string cls = svg.substr(at + 7, svg.find('"', at + 7) - at - 7);
        // The dot before and the brace after make the name match whole, not as part of a longer
        // class name.
        const std::size_t rule = svg.find("." + cls + "{");
        ASSERT_NE(rule, std::string::npos) << cls;
        const std::string sheet = svg.substr(rule, svg.find('}', rule) - rule);
        if (*style.fill != '\0') {
            EXPECT_NE(sheet.find(fmt::format("fill:{}", style.fill)), std::string::npos) << sheet;
        }
        if (*style.stroke != '\0') {
            // The semicolon ends the value, so a colour cannot match a longer one that begins with
            // it.
            EXPECT_NE(sheet.find(fmt::format("stroke:{};", style.stroke)), std::string::npos) << sheet;
            EXPECT_NE(sheet.find(fmt::format("stroke-width:{}", style.strokeWidth)), std::string::npos) << sheet;
        }
        if (style.fontSize > 0) {
            // A bold style of size 12 is looked for as "bold 12px", a plain one as "12px".
            EXPECT_NE(sheet.find(fmt::format("{}{}px", style.bold ? "bold " : "", style.fontSize)), std::string::npos)
                << sheet;
        }
        // The radius is an attribute of the mark and not part of the style rule, so the whole
        // picture is searched.
        if (mark.kind != PlotMark::Kind::Text && mark.kind != PlotMark::Kind::Line && ink != PlotInk::Cloud) {
            EXPECT_NE(svg.find(fmt::format("r=\"{}\"", style.radius)), std::string::npos) << cls;
        }
    }
}

TEST(GridScene, DrawsLandmarksUpwardsAndNamesWhatEachMarkShows)
{
    SpecimenShape tall;
    tall.number = 7;
    tall.name = "W-07";
    // Pairs of x and y: landmark 1 at (0, 0), landmark 2 at (0, 10), landmark 3 at (1, 5).
    tall.coords = {0, 0, 0, 10, 1, 5};
    const PlotScene scene = GridScene({tall}, {{1, 2}, {2, 9}}, "heading");
    // These point into scene.marks, which must not change while they are in use.
    std::vector<const PlotMark*> dots, links;
    for (const PlotMark& m : scene.marks) {
        if (m.kind == PlotMark::Kind::Dot)
            dots.push_back(&m);
        if (m.ink == PlotInk::Link)
            links.push_back(&m);
    }
    ASSERT_EQ(dots.size(), 3u);
    // Dots come in landmark order and landmarks count from 1, so dots[1] is landmark 2.
    EXPECT_EQ(dots[1]->specimen, 7);
    EXPECT_EQ(dots[1]->landmark, 2);
    EXPECT_LT(dots[1]->y, dots[0]->y);  // y = 10 above y = 0
    EXPECT_DOUBLE_EQ(dots[0]->x, dots[1]->x);
    EXPECT_GT(dots[2]->x, dots[0]->x);
    ASSERT_EQ(links.size(), 1u);  // landmark 9 does not exist
    // The second end of the link meets the second landmark of the pair {1, 2}.
    EXPECT_DOUBLE_EQ(links[0]->y2, dots[1]->y);
    // Inside its cell, below the caption.
    for (const PlotMark* d : dots) {
        // Scene y grows downwards, so a greater y lies lower in the picture.
        EXPECT_GT(d->y, 30 + 16);
        EXPECT_LT(d->y, scene.height);
        EXPECT_LT(d->x, scene.width);
    }
}

}  // namespace
}  // namespace marlix
