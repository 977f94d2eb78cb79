// A write that stops part-way, as on a full disk, met by root as by any user (folder
// permissions do not stop root): while a FileSizeLimit lives, a write that would take a file
// past `bytes` fails (EFBIG) instead of ending the process.
#pragma once

namespace lumora::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long saved_ = 0;
    void (*savedHandler_)(int) = nullptr;
};

}  // namespace lumora::test
