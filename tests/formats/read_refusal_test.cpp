// A reader's refusal carries its file and line beside the error, whose type
// and message stay what the window has always shown; what the caller's own
// callbacks raise, and what a text in memory raises, carries none.

#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/qmx_reader.h"
#include "formats/read_refusal.h"
#include "formats/text_reader.h"
#include "model/file_paths.h"
#include "model/specimen.h"
#include "support/files.h"
#include "support/lmk_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marlix {
namespace {

using namespace test;

// One refused input and the place expected for it. The text is a std::string because the UTF-16
// cases contain NUL bytes, which would cut a C string short.
struct PlaceCase {
    const char* what;
    const char* name;
    std::string text;
    std::string message;
    long long line;
};

TEST(ReadRefusal, CarriesFileAndLineAndKeepsTheMessage)
{
    const std::vector<PlaceCase> cases = {
        {"first line", "a.lmk", "ID=1\n", "Invalid format: a lmk file must begin with LM= or LM3=", 1},
        {"a coordinate line", "a.lmk", "LM=3\r\n0 0\r\nNA NA\r\n0 1\r\n",
         "'NA' is not a valid floating point value\nBad decimal character in coordinates?", 3},
        {"a keyword line", "a.lmk", "LM=3\n0 0\n1 0\n0 1\nIMAGE=a\nIMAGE=b\n",
         "Error in file,\nIMAGE given more than once\nfor same specimen", 6},
        {"a last line without a line end", "a.lmk", "LM=1\n1 2 3", "Error in reading coordinates: 1 2 3", 2},
        {"the end of the file", "a.lmk", "LM=3\n0 0\n1 0\n",
         "Error in file,\nend of file reached after 2 of 3 landmarks\nfor specimen 1 (ID=0)", 3},
        {"UTF-16 LMK", "a.lmk", std::string("\xFF\xFEL\0M\0=\0" "3\0", 10),
         "The file is UTF-16 text (it begins with the byte-order mark FF FE): save it as ANSI or UTF-8 text.", 1},
        {"UTF-16 QMX", "a.qmx", std::string("\xFE\xFF\0" "1\0 \0" "3", 8),
         "The file is UTF-16 text (it begins with the byte-order mark FE FF): save it as ANSI or UTF-8 text.", 1},
        {"a QMX value", "a.qmx", "\" c\n1 2 6 0\n1 2 3 4 5 6\n1 2 x 4 5 6\n", "Invalid data value (x) for row 2, column 3", 4},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteBytes(dir / c.name, c.text);
        try {
            LoadLandmarkFile(dir / c.name, kPoint);
            ADD_FAILURE() << "not refused";
        } catch (const MarlixError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            // The exception is caught by reference, so it is still the whole object thrown; a copy
            // made as MarlixError would have lost everything beyond that base.
            const RefusalPlace* place = PlaceOf(e);
            // Fatal, because the next two lines dereference the pointer.
            ASSERT_NE(place, nullptr);
            EXPECT_EQ(place->file(), NameFromPath(dir / c.name));
            EXPECT_EQ(place->line(), c.line);
        }
    }
}

// Handlers that catch a particular error class must still match once a place is attached: a bad
// number stays a ConversionError, a negative count a RangeError.
TEST(ReadRefusal, KeepsTheErrorsType)
{
    TempDir dir;
    WriteBytes(dir / "a.lmk", "LM=3\n0 0\n1 0\n0 1\nSCALE=big\n");
    EXPECT_THROW(LoadLandmarkFile(dir / "a.lmk", kPoint), ConversionError);
    WriteBytes(dir / "b.lmk", "LM=-3\n");
    EXPECT_THROW(LoadLandmarkFile(dir / "b.lmk", kPoint), RangeError);
}

TEST(ReadRefusal, WhatTheCallersCallbackRaisesHasNoPlace)
{
    TempDir dir;
    WriteBytes(dir / "a.lmk", "LM=3\n0 0\n1 0\n0 1\nLM=3\n0 0\n1 0\n0 1\n");
    TextReader reader(dir / "a.lmk");
    try {
        // The callback throws while the reader is in the middle of a file and has a current line.
        // The place must not be added, since the error is not about the text being read.
        ReadLmkFileEach(reader, [](std::unique_ptr<TSpecimen>) { throw FileError("Cannot write file \"o.lmk\""); },
                        kPoint);
        ADD_FAILURE() << "not raised";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write file \"o.lmk\"");
        EXPECT_EQ(PlaceOf(e), nullptr);
    }

    // A sound matrix of two rows and six columns, so the callback's error is the one raised.
    WriteBytes(dir / "a.qmx", "1 2 6 0\n1 2 3 4 5 6\n1 2 3 4 5 7\n");
    TextReader qmx(dir / "a.qmx");
    try {
        CheckQmxLandmarks(qmx, kPoint, [](std::string_view) { throw FileError("spool full"); });
        ADD_FAILURE() << "not raised";
    } catch (const FileError& e) {
        EXPECT_EQ(PlaceOf(e), nullptr);
    }

    // A text in memory has no file to name.
    TextReader text = TextReader::fromString("LM=1\n1 2 3\n");
    std::unique_ptr<TdataList> list;
    TSpecimen* first = nullptr;
    try {
        ReadLmkFile(text, first, list, kPoint);
        ADD_FAILURE() << "not refused";
    } catch (const ElmkException& e) {
        EXPECT_EQ(PlaceOf(e), nullptr);
    }
}

}  // namespace
}  // namespace marlix
