// make_lmk N L DIMS OUTPUT
// Writes a deterministic landmark file of N specimens x L landmarks with DIMS
// (2 or 3) coordinates: one labelled QMX matrix when OUTPUT ends in .qmx,
// else an LMK file with IMAGE, ID, VARIABLES and SCALE lines.

#include "make_lmk.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_lmk N L DIMS OUTPUT\n");
        return 2;
    }
    marlix::bench::GeneratedFile g;
    g.specimens = std::atoll(argv[1]);
    g.landmarks = std::atoi(argv[2]);
    g.dims = std::atoi(argv[3]);
    const std::string output = argv[4];
    if (g.specimens < 0 || g.landmarks < 1 || (g.dims != 2 && g.dims != 3)) {
        std::fprintf(stderr, "make_lmk: N >= 0, L >= 1 and DIMS 2 or 3\n");
        return 2;
    }
    const auto dot = output.rfind('.');
    std::string ext = dot == std::string::npos ? "" : output.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    g.qmx = ext == ".qmx";
    try {
        marlix::bench::WriteGeneratedFile(output, g);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_lmk: %s\n", e.what());
        return 1;
    }
    return 0;
}
