#pragma once
// Helpers shared by the operation tests: small specimen lists, a platform
// that records questions, temporary directories and whole-file comparison.

#include "model/platform.h"
#include "model/specimen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace marlix::test {

/// Answers every question with `answer` and records the questions.
class AnsweringPlatform : public Platform {
public:
    explicit AnsweringPlatform(bool a) : answer(a) { setPlatform(this); }
    ~AnsweringPlatform() override { setPlatform(nullptr); }
    void showError(std::string_view message) override { errors.emplace_back(message); }
    bool askYesNo(std::string_view message) override
    {
        questions.emplace_back(message);
        return answer;
    }

    bool answer;
    std::vector<std::string> questions;
    std::vector<std::string> errors;
};

/// A 2-D specimen with landmark i at (points[i-1].x, points[i-1].y).
inline std::unique_ptr<TSpecimen> Specimen2D(std::initializer_list<Tcoords> points, std::string id = {})
{
    auto s = std::make_unique<TSpecimen>(static_cast<int>(points.size()), 2);
    int i = 0;
    for (const Tcoords& p : points)
        s->PutXY(++i, p);
    s->setID(std::move(id));
    s->Centroids();
    s->MinMax();
    return s;
}

/// A 3-D specimen with landmark i at points[i-1].
inline std::unique_ptr<TSpecimen> Specimen3D(std::initializer_list<Tcoords3> points, std::string id = {})
{
    auto s = std::make_unique<TSpecimen>(static_cast<int>(points.size()), 3);
    int i = 0;
    for (const Tcoords3& p : points) {
        ++i;
        s->putXY3(i, 1, p.x);
        s->putXY3(i, 2, p.y);
        s->putXY3(i, 3, p.z);
    }
    s->setID(std::move(id));
    s->Centroids();
    s->MinMax();
    return s;
}

/// Landmark i of specimen s as (x, y).
inline Tcoords LM(const TSpecimen& s, int i)
{
    return Tcoords{s.getXY3(i, 1), s.getXY3(i, 2)};
}

/// A fresh empty directory for one test, removed with the object.
class TempDir {
public:
    TempDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                (std::string("marlix_ops_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string DataFile(const std::string& name)
{
    return std::string(MARLIX_TEST_DATA_DIR) + "/operations/" + name;
}

}  // namespace marlix::test
