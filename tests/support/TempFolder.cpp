/*
 * Creates a unique folder under the system temporary directory with mkdtemp and hands out paths
 * inside it. On destruction it restores owner rights through the tree so remove_all can delete
 * everything. CurrentFolder saves the current path when built and switches back in its destructor,
 * ignoring errors there. The free helpers read and write whole files in binary mode and throw on
 * failure, while FileExists checks for a regular file and never throws.
 */
#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable buffer,
    // which pattern.data() gives.
    std::string pattern = (fs::temp_directory_path() / "quenthora-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("Cannot create a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // A test may have made a file read-only; give the owner rights back before removing.
    for (auto it = fs::recursive_directory_iterator(m_path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    // Every failure goes into ec, so the destructor never throws.
    fs::remove_all(m_path, ec);
}

std::string TempFolder::File(const std::string& name) const {
    return (fs::path(m_path) / name).string();
}

std::string TempFolder::MakeFolder(const std::string& name) const {
    fs::path p = fs::path(m_path) / name;
    fs::create_directories(p);
    return p.string();
}

CurrentFolder::CurrentFolder(const std::string& folder) : m_previous(fs::current_path().string()) {
    fs::current_path(folder);
}

CurrentFolder::~CurrentFolder() {
    std::error_code ec;
    fs::current_path(m_previous, ec);
}

void WriteTextFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("Cannot create " + path);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("Cannot write " + path);
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot open " + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}
