// A fresh temporary folder that is removed with everything in it when it goes out of scope.
#pragma once

#include <string>

namespace ostrel::test {

class TempDir {
public:
    // Under $TMPDIR (else /tmp), or under base when one is given. Throws std::runtime_error, naming
    // the folder and the system's reason, where it cannot be made.
    explicit TempDir(const std::string& tag = "tmp", const std::string& base = "");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return mPath; }
    // Path of a name inside the folder.
    std::string File(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// Where a TempDir goes where no base is given: $TMPDIR where set and not empty, else /tmp.
std::string TempBase();

// A folder for a TempDir whose path can stand in a list that splits at colons and spaces with no
// quoting (PATH, LD_PRELOAD): $TMPDIR where its path holds neither, else /tmp.
std::string PlainTempBase();

} // namespace ostrel::test
