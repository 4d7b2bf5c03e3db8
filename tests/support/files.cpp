/*
 * Gives tests byte-exact file access, paths into the test data, small text rewrites and the output
 * of shell commands. ReadBytes passes its open file to ReadStream, which reads from the current
 * position and closes it, so a stream must not be used after that call. WriteBytes records a test
 * failure itself, while ReadBytes and CommandOutput report trouble in the text they return.
 */
#include "support/files.h"

#include "model/file_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace marlix::test {

std::string ReadStream(std::FILE* f)
{
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

std::string ReadBytes(const fs::path& path)
{
    std::FILE* f = OpenFile(path, "rb");
    if (!f)
        return "<missing " + NameFromPath(path) + ">";
    return ReadStream(f);
}

void WriteBytes(const fs::path& path, std::string_view bytes)
{
    std::FILE* f = OpenFile(path, "wb");
    if (!f) {
        ADD_FAILURE() << "cannot write " << path;
        return;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A statement of its own, so the file is closed even after a short write; fclose can also fail
    // while flushing buffered bytes.
    const bool closed = std::fclose(f) == 0;
    EXPECT_TRUE(written && closed) << "cannot write " << path;
}

std::vector<std::string> FileNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(NameFromPath(entry.path().filename()));
    // A directory iterator gives entries in no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

fs::path DataDir(const std::string& area)
{
    return fs::path(MARLIX_TEST_DATA_DIR) / area;
}

std::string DataFile(const std::string& area, const std::string& name)
{
    return (DataDir(area) / name).string();
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // Searching resumes after the inserted text, so replacing "a" by "aa" ends. `from` must not be
    // empty, as an empty text is found everywhere.
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

std::string crlf(std::string_view text)
{
    std::string out;
    for (char c : text) {
        // Does not look at what came before: a line already ending in CR LF would end in CR CR LF.
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string CommandOutput(const std::string& command)
{
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "";
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    return pclose(pipe) == 0 ? out : "(failed) " + out;
}

}  // namespace marlix::test
