// Runs the window test classes; the first argument, when it names a class,
// runs only that one (CTest registers one test per class).

#include "ui_test_registry.h"

#include <QApplication>
#include <QTest>

#include <cstring>
#include <vector>

namespace marlix::ui::test {

std::vector<Entry>& registry()
{
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace marlix::ui::test

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("marlix-ui-tests");
    const char* only = nullptr;
    std::vector<char*> args(argv, argv + argc);
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        args.erase(args.begin() + 1);
    }
    int failures = 0;
    int ran = 0;
    for (const auto& entry : marlix::ui::test::registry()) {
        if (only && std::strcmp(only, entry.name) != 0)
            continue;
        auto object = entry.make();
        failures += QTest::qExec(object.get(), static_cast<int>(args.size()), args.data());
        ++ran;
    }
    if (only && ran == 0) {
        qWarning("no test class named %s", only);
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
