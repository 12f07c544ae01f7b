#pragma once
// A small file system of its own, mounted on `folder` and filled up, so that writing a file there
// fails for want of space. Where the test may not mount one (not root), a file-size limit on the
// process makes a longer file fail to write in the same way (EFBIG instead of ENOSPC).
//
//   FullDisk disk(home / "txtexped");
//   disk.Fill(someFile);    // no byte more goes in
//   ... the write that must fail ...
//   disk.Free();            // or at the end of the object's life, which also unmounts it

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

class FullDisk {
public:
    // `size`: the file system's, as tmpfs reads it ("64k", "64m").
    explicit FullDisk(const std::filesystem::path& folder, const char* size = "64k");
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Mounted() const { return m_mounted; }

    // Takes the space that is left; without a mount, limits files to the size of `file`.
    void Fill(const std::filesystem::path& file = {});
    void Free();

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_limit{};
    sighandler_t m_oldSignal = SIG_DFL;
};
