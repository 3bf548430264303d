#pragma once
// A private folder under the temporary directory, removed with everything in it when this goes.

#include <string>

namespace qm {

class TempFolder {
public:
    // `pattern` ends in "XXXXXX". Throws BrowserError when no folder can be made.
    explicit TempFolder(const std::string& pattern);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace qm
