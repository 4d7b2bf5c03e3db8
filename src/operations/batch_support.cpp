/*
 * Moves landmark data between disk and the batch operations, either as a whole list or one
 * specimen at a time through callbacks. Work in several passes opens the input anew for each pass
 * and wraps the run's platform in a PassPlatform, so progress covers the whole run. The first pass
 * yields a specimen count or a matrix shape; later passes are given it and raise ThrowInputChanged
 * when the file no longer matches. An LMK reader that returns false is turned into an
 * ElmkException carrying its reason.
 */
#include "operations/batch_support.h"

#include "formats/file_kind.h"
#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/file_names.h"
#include "model/file_paths.h"

#include <optional>

namespace marlix::ops::batch {

TextReader OpenInput(const RunContext& run, const RunFiles& files)
{
    try {
        TextReader reader(PathFromName(files.input));
        reader.setPlatform(run.platform);
        return reader;
    } catch (const FileError&) {
        // Only a failure to open is reworded here; a FileError raised later, while reading,
        // reaches the caller as it is.
        throw ElmkException("File not found,bad name? (" + files.input + ")");
    }
}

std::unique_ptr<TdataList> ReadInputData(const RunContext& run, const RunFiles& files, TextReader& reader)
{
    auto list = std::make_unique<TdataList>();
    // ReadLmkFile asks for this pointer, but nothing here uses it afterwards: the list alone is
    // returned.
    TSpecimen* first = nullptr;
    std::string why;
    if (!ReadLmkFile(reader, first, list, run.format, &why))
        throw ElmkException("File \"" + files.input + "\" was not read:\n" + why);
    return list;
}

std::unique_ptr<TdataList> LoadInputData(const RunContext& run, const RunFiles& files)
{
    TextReader reader = OpenInput(run, files);
    return ReadInputData(run, files, reader);
}

void WriteLmkOutput(const RunContext& run, const RunFiles& files, TdataList& list)
{
    TextWriter writer(PathFromName(files.output));
    writer.setPlatform(run.platform);
    WriteLmkFile(writer, list, run.format);
    // Closing explicitly lets a failure at the end reach the caller as an exception, which a
    // destructor could not do.
    writer.close();
}

void ReadEachSpecimen(const RunContext& run, const RunFiles& files, TextReader& reader,
                      const std::function<void(std::unique_ptr<TSpecimen>)>& take)
{
    std::string why;
    if (!ReadLmkFileEach(reader, take, run.format, &why))
        throw ElmkException("File \"" + files.input + "\" was not read:\n" + why);
}

namespace {

// The platform of a later pass: progress runs on from the earlier passes,
// and the warnings the first pass showed are not shown again.
class PassPlatform : public Platform {
public:
    PassPlatform(Platform& front, int pass, int passes) : front_(front), pass_(pass), passes_(passes) {}

    void processEvents() override { front_.processEvents(); }
    void pushBusyCursor() override { front_.pushBusyCursor(); }
    void popBusyCursor() override { front_.popBusyCursor(); }
    void showError(std::string_view message) override
    {
        if (pass_ == 0)
            front_.showError(message);
    }
    // Passes after the first get the answer no without a dialog, since && stops before front_ is
    // asked.
    bool askYesNo(std::string_view message) override { return pass_ == 0 && front_.askYesNo(message); }
    void beep() override { front_.beep(); }
    void progress(double fraction) override { front_.progress(ofRun(fraction)); }
    void readProgress(double fraction, long long specimens) override
    {
        // A negative fraction is passed on unscaled. In pass 1 of 2, scaling -1 would give (1 - 1)
        // / 2 = 0, which looks like ordinary progress.
        front_.readProgress(fraction < 0 ? fraction : ofRun(fraction), specimens);
    }

private:
    // Passes count from 0, so halfway through pass 1 of 3 is (1 + 0.5) / 3 = 0.5 of the run.
    double ofRun(double fraction) const { return (pass_ + fraction) / passes_; }

    // Held by reference: the wrapped platform must outlive this object.
    Platform& front_;
    int pass_;
    int passes_;
};

}  // namespace

std::size_t ReadSpecimensPass(const RunContext& run, const RunFiles& files, int pass, int passes,
                              const std::function<void(std::unique_ptr<TSpecimen>)>& take)
{
    // Declared before the reader, so that the reader is destroyed first and never outlives the
    // platform it was given.
    PassPlatform platform(run.platform, pass, passes);
    TextReader reader = OpenInput(run, files);
    // OpenInput attached the run's own platform; the wrapper must replace it before reading
    // starts, or progress would restart with each pass.
    reader.setPlatform(platform);
    std::size_t count = 0;
    ReadEachSpecimen(run, files, reader, [&](std::unique_ptr<TSpecimen> specimen) {
        ++count;
        take(std::move(specimen));
    });
    return count;
}

void ReadAgainPass(const RunContext& run, const RunFiles& files, int pass, int passes, std::size_t count,
                   const std::function<void(std::size_t number, std::unique_ptr<TSpecimen>)>& take)
{
    std::size_t number = 0;
    ReadSpecimensPass(run, files, pass, passes, [&](std::unique_ptr<TSpecimen> specimen) {
        // With a count of 3, a fourth specimen is refused before `take` sees it. A file that
        // shrank to two is noticed only after the loop, when `take` has already had both.
        if (++number > count)
            ThrowInputChanged(files);
        take(number, std::move(specimen));
    });
    if (number != count)
        ThrowInputChanged(files);
}

QmxLandmarkShape CheckQmxInputPass(const RunContext& run, const RunFiles& files, int passes,
                                   const QmxRowIDSink& ids)
{
    PassPlatform platform(run.platform, 0, passes);
    TextReader reader = OpenLandmarkInput(PathFromName(files.input), platform);
    return CheckQmxLandmarks(reader, run.format, ids);
}

void ReadQmxInputPass(const RunContext& run, const RunFiles& files, const QmxLandmarkShape& shape, int pass,
                      int passes, const SpecimenTaker& take)
{
    const std::filesystem::path input = PathFromName(files.input);
    PassPlatform platform(run.platform, pass, passes);
    TextReader reader = OpenLandmarkInput(input, platform);
    // Labels on lines of their own come before all values: a reader of their
    // own keeps them from being held.
    std::optional<TextReader> labels;
    if (shape.rowLabelPlace == 'L')
        labels.emplace(OpenLandmarkInput(input));
    ReadQmxLandmarksEach(reader, labels ? &*labels : nullptr, run.format, shape, take,
                         [&] { ThrowInputChanged(files); });
}

QmxLandmarkShape ReadQmxInputOnce(const RunContext& run, const RunFiles& files, int pass, int passes,
                                  const SpecimenTaker& take)
{
    const std::filesystem::path input = PathFromName(files.input);
    PassPlatform platform(run.platform, pass, passes);
    TextReader reader = OpenLandmarkInput(input, platform);
    // The second opening is passed as a function, so the file is opened again only when the reader
    // calls for it.
    return ReadQmxLandmarksOnce(
        reader, [&] { return OpenLandmarkInput(input); }, run.format, take, [&] { ThrowInputChanged(files); });
}

QmxLandmarkShape QmxInputIDs::check(const RunContext& run, const RunFiles& files, int passes)
{
    // Without a usable spool the IDs are dropped here and replay() reads them again. passes()
    // allows for that: passes(1) is then 1 + 1 + 1 = 3.
    if (!spool_ || !spool_->usable())
        return CheckQmxInputPass(run, files, passes);
    return CheckQmxInputPass(run, files, passes, [this](std::string_view id) { spool_->put(id); });
}

void QmxInputIDs::replay(const RunContext& run, const RunFiles& files, const QmxLandmarkShape& shape, int passes,
                         const std::function<void(const std::string&)>& take)
{
    // The optional is dereferenced unchecked, so this may be called only on an object built with
    // `wanted` true.
    if (spool_->usable()) {
        spool_->replayTexts(static_cast<std::size_t>(shape.nRows), take);
        return;
    }
    // This reading is pass 1, straight after the check. The caller's own readings then have to
    // start at 2 for progress to keep rising.
    ReadQmxInputPass(run, files, shape, 1, passes, [&](std::unique_ptr<TSpecimen> s) { take(s->ID()); });
}

void WithPassPlatform(const RunContext& run, int pass, int passes, const std::function<void(Platform&)>& read)
{
    PassPlatform platform(run.platform, pass, passes);
    // The wrapper dies when this function returns, so `read` must not keep the reference.
    read(platform);
}

void ReadSpecimensPassInTwo(const RunContext& run, const RunFiles& files, int pass, int passes,
                            const SpecimenSinksInTwo& sinks)
{
    PassPlatform platform(run.platform, pass, passes);
    TextReader reader = OpenInput(run, files);
    reader.setPlatform(platform);
    std::string why;
    if (!ReadLmkFileInTwo(reader, PathFromName(files.input), sinks, run.format, &why))
        throw ElmkException("File \"" + files.input + "\" was not read:\n" + why);
}

// Both arguments are kept as references and used at each write, so they must outlive this object.
HeldErrorLmkOutput::HeldErrorLmkOutput(const RunContext& run, const RunFiles& files) : run_(run), files_(files) {}

void HeldErrorLmkOutput::write(TdataList& list)
{
    attempt([&] { WriteLmkFile(*writer_, list, run_.format); });
}

void HeldErrorLmkOutput::write(std::string_view text)
{
    attempt([&] { writer_->write(text); });
}

// Opens the output on first use, then runs `write`. Only a FileError is held, and the first one
// blocks all later attempts, so close() reports the earliest failure. Other exceptions leave at
// once.
void HeldErrorLmkOutput::attempt(const std::function<void()>& write)
{
    if (error_)
        return;
    try {
        if (!writer_) {
            writer_.emplace(PathFromName(files_.output));
            writer_->setPlatform(run_.platform);
        }
        write();
    } catch (const FileError&) {
        error_ = std::current_exception();
        writer_.reset();
    }
}

void HeldErrorLmkOutput::close()
{
    if (error_)
        std::rethrow_exception(error_);
    // From here on nothing is held: a failure to open or close goes straight to the caller.
    if (!writer_) {
        writer_.emplace(PathFromName(files_.output));
        writer_->setPlatform(run_.platform);
    }
    writer_->close();
}

void ThrowInputChanged(const RunFiles& files)
{
    throw ElmkException("File \"" + files.input + "\" changed while it was read.");
}

void RewriteLmkEach(const RunContext& run, const RunFiles& files, TextReader&& reader,
                    const std::function<void(TSpecimen&)>& change)
{
    // Moved into an optional so that the input can be closed at a chosen moment, before the output
    // is.
    std::optional<TextReader> input(std::move(reader));
    std::optional<TextWriter> writer;
    auto start = [&] {
        writer.emplace(PathFromName(files.output));
        writer->setPlatform(run.platform);
    };
    // One list serves the whole run. It must be cleared after each write, or earlier specimens
    // would be written again with the next one.
    TdataList one;
    ReadEachSpecimen(run, files, *input, [&](std::unique_ptr<TSpecimen> specimen) {
        // Starting this late means that an input failing before its first specimen leaves the
        // output unopened.
        if (!writer)
            start();
        change(*specimen);
        one.Add(std::move(specimen));
        WriteLmkFile(*writer, one, run.format);
        one.Clear();
    });
    // Some systems cannot replace a file that is still open.
    input.reset();
    if (!writer)
        start();
    writer->close();
}

void CheckLmkExtensions(const RunFiles& files)
{
    // The input is tested first, so when both names are wrong its message is the one raised.
    if (FileKindOf(files.input) != FileKind::Lmk)
        throw ElmkException("Input file type must be .LMK");
    if (FileKindOf(files.output) != FileKind::Lmk)
        throw ElmkException("Output file type must be .LMK");
}

void ListLmkWritten(const RunContext& run, const RunFiles& files)
{
    run.list("LMK file written to: " + ExtractFileName(files.output));
    run.list("in directory: " + files.outputDirectory);
}

RunScope::RunScope(const RunContext& run, bool beepAtEnd)
    : platform_(run.platform), beep_(beepAtEnd), cursor_(run.platform)
{
}

RunScope::~RunScope()
{
    // The destructor body runs before the members are destroyed, so the beep comes before cursor_
    // gives up the busy cursor.
    if (beep_)
        platform_.beep();
}

}  // namespace marlix::ops::batch
