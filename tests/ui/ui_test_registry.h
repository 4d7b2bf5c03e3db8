#pragma once
// Self-registration of Qt Test classes into the one ui_tests executable.

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace marlix::ui::test {

struct Entry {
    const char* name;
    std::function<std::unique_ptr<QObject>()> make;
};

std::vector<Entry>& registry();

template <typename T>
struct Registrar {
    explicit Registrar(const char* name)
    {
        registry().push_back({name, [] { return std::unique_ptr<QObject>(new T); }});
    }
};

}  // namespace marlix::ui::test

#define MARLIX_UI_TEST(Class) static const marlix::ui::test::Registrar<Class> registrar##Class(#Class)
