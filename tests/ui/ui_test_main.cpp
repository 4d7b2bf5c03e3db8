// Runs the window test classes; the first argument, when it names a class,
// runs only that one (CTest registers one test per class).

#include "ui_test_registry.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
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
        // Dialogs free themselves once closed, from the event loop, which
        // tests do not return to; windows a test left open go too, so that
        // the leak checker of the sanitizer build sees only real leaks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QWidgetList open = QApplication::topLevelWidgets();
        std::vector<QPointer<QWidget>> windows(open.begin(), open.end());
        for (const QPointer<QWidget>& w : windows)
            delete w.data();  // null when a parent window went first
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (only && ran == 0) {
        qWarning("no test class named %s", only);
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
