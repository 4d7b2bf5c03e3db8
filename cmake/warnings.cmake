# One interface target carries the project's warning flags; link it PRIVATE.
add_library(marlix_warnings INTERFACE)
target_compile_options(marlix_warnings INTERFACE
    -Wall -Wextra -Wpedantic
    $<$<BOOL:${MARLIX_WERROR}>:-Werror>)
