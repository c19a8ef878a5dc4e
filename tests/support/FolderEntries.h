// The names in a folder, for tests that check what a program left there.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::test {

// Sorted; empty when the folder cannot be read.
inline std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace ostrel::test
