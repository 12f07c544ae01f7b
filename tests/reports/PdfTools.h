#pragma once
// The poppler and qpdf tools as the reports' PDF tests use them: a sound file, its page count, its
// text, and where a word lies.

#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

inline std::string PdfTool(const std::string& command) {
    const ShellCommandResult r = RunShellCommand(command + " 2>&1");
    EXPECT_TRUE(r.Succeeded()) << command << "\n" << r.output;
    return r.output;
}

// qpdf finds nothing wrong, and the page count pdfinfo reads.
inline int CheckedPages(const std::string& path) {
    PdfTool("qpdf --check '" + path + "'");
    std::smatch m;
    const std::string info = PdfTool("pdfinfo '" + path + "'");
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

inline std::string PdfText(const std::string& path) {
    return PdfTool("pdftotext -layout '" + path + "' -");
}

struct WordBox {
    double xMin = -1, yMin = -1, xMax = -1, yMax = -1;
};

// The n-th (from 0) box of a word in `pdftotext -bbox` output; -1s when there is none.
inline WordBox FindWord(const std::string& bbox, const std::string& word, int n = 0) {
    const std::regex re(R"re(xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">)re" +
                        std::regex_replace(word, std::regex(R"([$.()*+?^|\[\]{}\\])"), R"(\$&)") + "<");
    auto it = std::sregex_iterator(bbox.begin(), bbox.end(), re);
    for (int i = 0; i < n && it != std::sregex_iterator(); ++i)
        ++it;
    if (it == std::sregex_iterator())
        return {};
    return {std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])};
}
