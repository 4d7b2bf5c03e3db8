#include "cli_app.h"

int main(int argc, char** argv)
{
    return marlix::cli::run(argc, argv);
}
