// The command line's list options (--keep, --links, --sliders, --pairs,
// --sizes) through the whole command, on small fixed input files. The first
// byte chooses the command; the rest, up to a NUL, is the option's value.

#include "cli_app.h"
#include "fuzz_support.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Holds the file names and the null stream that the runs share. Member initialisers come before
// the constructor body, so the body can write the files and then abort if the stream did not open.
struct Fixture {
    std::string lmk = marlix::fuzz::ScratchPath("-in.lmk");
    std::string qmx = marlix::fuzz::ScratchPath("-in.qmx");
    std::string outLmk = marlix::fuzz::ScratchPath("-out.lmk");
    std::string outQmx = marlix::fuzz::ScratchPath("-out.qmx");
    std::string outTxt = marlix::fuzz::ScratchPath("-out.txt");
    std::FILE* null = std::fopen("/dev/null", "w");

    Fixture()
    {
        std::string text;
        for (int s = 0; s < 4; ++s) {
            text += "LM=12\r\n";
            // Coordinates come from a formula: i = 5 with s = 1 gives 5 * 3 + 1 and 25 % 17 + 1,
            // the line "16 9".
            for (int i = 1; i <= 12; ++i)
                text += std::to_string(i * 3 + s) + " " + std::to_string(i * i % 17 + s) + "\r\n";
            text += "ID=s" + std::to_string(s) + "\r\n";
        }
        Write(lmk, text);
        Write(qmx, "\" fixture\r\n1 4 6 0 9999\r\n1 2 3 4 5 6\r\n2 3 4 5 6 7\r\n3 4 5 6 7 8\r\n4 5 6 7 8 9\r\n");
        if (!null)
            std::abort();
    }
    static void Write(const std::string& path, const std::string& text)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // fclose is checked too, because buffered text may fail to be written only then.
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
            std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Static, so the setup runs on the first call and not again for each input.
    static Fixture fx;
    // Without a first byte there is no command, and size - 1 would wrap round.
    if (size == 0)
        return 0;
    std::string value(reinterpret_cast<const char*>(data + 1), size - 1);
    // An argv string ends at its first NUL, so the bytes '1', NUL, '2' leave the value "1".
    value.resize(value.find('\0') == std::string::npos ? value.size() : value.find('\0'));

    std::vector<std::string> args{"marlix-cli", "--quiet"};
    // Byte 12 gives 5, split-qmx; only remainder 6 reaches the default.
    switch (data[0] % 7) {
    case 0: args.insert(args.end(), {"delete-landmarks", fx.lmk, fx.outLmk, "--keep", value}); break;
    case 1: args.insert(args.end(), {"delete-specimens", fx.lmk, fx.outLmk, "--keep", value}); break;
    case 2: args.insert(args.end(), {"make-links", fx.lmk, fx.outTxt, "--links", value}); break;
    case 3: args.insert(args.end(), {"make-sliders", fx.lmk, fx.outTxt, "--sliders", value}); break;
    case 4: args.insert(args.end(), {"make-pairs", fx.lmk, fx.outTxt, "--pairs", value}); break;
    case 5: args.insert(args.end(), {"split-qmx", fx.qmx, fx.outQmx, "--sizes", value}); break;
    default: args.insert(args.end(), {"split-lmk", fx.lmk, fx.outLmk, "--sizes", value}); break;
    }
    // These point into args, so they are taken after its last insert, which may move the strings.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    const int status = marlix::cli::run(static_cast<int>(argv.size()), argv.data(), fx.null, fx.null);
    if (status < 0 || status > 2)
        std::abort();
    return 0;
}
