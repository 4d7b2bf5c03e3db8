/*
 * Runs the operation that adds one name=value field to the specimens of an LMK file, and compares
 * the written bytes with stored results. Each test puts the file names into a shared state, calls
 * the operation with its context, and then looks at the output file, the recorded listing or the
 * exception. Refusals must leave neither an output file nor a changed input.
 */
#include "operations/AddVariable.h"

#include "support/operation_fixtures.h"
#include "model/lmkcnst.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace marlix::test;
using marlix::ElmkException;
using marlix::ops::RunAddVariable;
using marlix::ops::AddVariableOptions;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

const char* const kArea = "AddVariable";

class AddVariableTest : public testing::Test {
protected:
    void SetUp() override { state.Listing = recorder.sink(); }

    TempDir dir;
    marlix::MarlixState state;
    marlix::ListingRecorder recorder;
};

TEST_F(AddVariableTest, AppendsTheFieldToEverySpecimenAndTrimsTheTexts)
{
    SetNames(state, DataFile(kArea, "three.lmk"), dir.file("out.lmk"));
    AddVariableOptions options{"  sex ", "\t1  "};
    RunAddVariable(state.context(), state.files(), options);

    // The run trims the caller's options in place, so they must be a variable that can be changed,
    // and they hold the trimmed texts afterwards.
    EXPECT_EQ(options, (AddVariableOptions{"sex", "1"}));
    EXPECT_EQ(ReadBytes(dir.file("out.lmk")), Expected(kArea, "expected_sex_1.lmk"));
    EXPECT_THAT(recorder.lines,
                ElementsAre("Adding variable to LMK file: " + state.InputFileName,
                            "From directory: " + state.InputDirectory, "Field: sex=1",
                            "LMK file written to: out.lmk", "in directory: " + dir.path().string()));
}

TEST_F(AddVariableTest, CommaDecimalUsesSemicolonSoTheValueStaysOneField)
{
    // With a comma as decimal character, a comma between fields would cut "1,5" in two, so the
    // fields are separated by semicolons.
    state.setDecimalChar(',');
    SetNames(state, DataFile(kArea, "comma.lmk"), dir.file("out.lmk"));
    AddVariableOptions options{"w", "1,5"};
    RunAddVariable(state.context(), state.files(), options);
    EXPECT_EQ(ReadBytes(dir.file("out.lmk")), Expected(kArea, "expected_comma_w.lmk"));
}

TEST_F(AddVariableTest, RunningTwiceGivesTwoFieldsOfTheSameName)
{
    SetNames(state, DataFile(kArea, "comma.lmk"), dir.file("once.lmk"));
    state.setDecimalChar(',');
    AddVariableOptions options{"g", "2"};
    RunAddVariable(state.context(), state.files(), options);
    // The first output becomes the second input. No check for an existing name is made, so g=2 is
    // appended again after age=3;g=2.
    SetNames(state, dir.file("once.lmk"), dir.file("twice.lmk"));
    RunAddVariable(state.context(), state.files(), options);
    EXPECT_THAT(ReadBytes(dir.file("twice.lmk")), HasSubstr("\r\nVARIABLES=age=3;g=2;g=2\r\n"));
}

TEST_F(AddVariableTest, BlankTextsAndUnreadableInputWriteNothing)
{
    SetNames(state, DataFile(kArea, "three.lmk"), dir.file("out.lmk"));
    struct Case {
        AddVariableOptions options;
        const char* message;
    };
    const Case cases[] = {
        {{"  ", "1"}, "Variable field is blank."},
        {{"sex", " \t "}, "Value field is blank."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A copy is needed because the table is const and the run takes options it may change.
        AddVariableOptions options = c.options;
        EXPECT_THAT([&] { RunAddVariable(state.context(), state.files(), options); }, ThrowsMessage<ElmkException>(c.message));
    }
    // Both refusals come before the first listing line, so a blank text leaves no trace of a
    // started run.
    EXPECT_TRUE(recorder.lines.empty());

    // The ID line before LM= makes the file unreadable. The output name is the one used for the
    // blank texts, so the check for a missing file below covers those runs as well.
    WriteBytes(dir.file("bad.lmk"), "ID=1\r\nLM=3\r\n");
    SetNames(state, dir.file("bad.lmk"), dir.file("out.lmk"));
    AddVariableOptions options{"sex", "1"};
    EXPECT_THAT([&] { RunAddVariable(state.context(), state.files(), options); },
                ThrowsMessage<ElmkException>("Invalid format: a lmk file must begin with LM= or LM3="));
    EXPECT_FALSE(fs::exists(dir.file("out.lmk")));
    EXPECT_EQ(ReadBytes(dir.file("bad.lmk")), "ID=1\r\nLM=3\r\n");
}

}  // namespace
