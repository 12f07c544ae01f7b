/*
 * Shared fixture and helpers for PDF tests. PdfTest fixes the clock and enters a temporary folder
 * for each test. Write drives the fixture's TPrintPDF through BeginDoc, a drawing callback and
 * EndDoc, then checks the file and returns its bytes. ExpectSoundPdf and StreamData both depend on
 * XrefOffsets, which reads the cross-reference table. StreamData, Inflate and ToolOutput let tests
 * look inside the result.
 */
#include "PdfFixture.h"

#include "BmpFile.h"
#include "DateTime.h"
#include "Graphics.h"
#include "ShellCommand.h"

#include <zlib.h>

#include <cstdlib>
#include <regex>

void PdfTest::SetUp() {
    // Every clock read during a test returns this one instant; TearDown passes an empty function
    // to end the override.
    SetClockForTesting([] { return EncodeDate(2026, 12, 13) + EncodeTime(10, 15, 30, 0); });
    here = std::make_unique<CurrentFolder>(tmp.Path());
}

void PdfTest::TearDown() {
    // The current folder is released before the clock is restored, the reverse of the order in
    // SetUp.
    here.reset();
    SetClockForTesting({});
}

std::string PdfTest::Write(const std::string& name, const std::function<void(TPrintPDF&)>& draw,
                           bool compress) {
    // The same pdf member is reused on each call; only the file name and compression change.
    pdf.FileName = tmp.File(name);
    pdf.Compress = compress;
    pdf.BeginDoc();
    draw(pdf);
    pdf.EndDoc();
    {
        SCOPED_TRACE(name);
        ExpectSoundPdf(pdf.FileName);
    }
    // The whole file is returned as a string so tests can search its raw bytes.
    return ReadTextFile(pdf.FileName);
}

TPicture PdfTest::Picture(int width, int height, const std::string& rgbRows) {
    // The file name depends only on the size, so a second picture of the same size replaces the
    // first file.
    const std::string path =
        tmp.File("picture-" + std::to_string(width) + "x" + std::to_string(height) + ".bmp");
    WriteTextFile(path, Bmp24(width, height, rgbRows));
    TPicture picture;
    picture.LoadFromFile(path);
    return picture;
}

namespace {

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// The offsets of objects 1.. of the cross-reference table, checked for their form on the way.
std::vector<long> XrefOffsets(const std::string& pdf) {
    std::vector<long> offsets;
    // Only the last 40 bytes, or the whole file if it is shorter, are searched for the trailer.
    const std::string tail = pdf.substr(pdf.size() - std::min<size_t>(pdf.size(), 40));
    std::smatch m;
    // CRLF line ends are required throughout, and the file must end with %%EOF and a CRLF.
    if (!std::regex_search(tail, m, std::regex("\r\nstartxref\r\n([0-9]+)\r\n%%EOF\r\n$"))) {
        ADD_FAILURE() << "no startxref and %%EOF at the end";
        return offsets;
    }
    const size_t xref = std::stoul(m[1]);
    // The startxref value must be the exact offset of the "xref" keyword.
    if (pdf.compare(xref, 6, "xref\r\n") != 0) {
        ADD_FAILURE() << "startxref " << xref << " does not point at xref";
        return offsets;
    }
    size_t at = xref + 6;
    const size_t lineEnd = pdf.find("\r\n", at);
    const std::string subsection = pdf.substr(at, lineEnd - at);
    // A single subsection starting at object 0 is expected; its count includes the free entry.
    if (!std::regex_match(subsection, m, std::regex("0 ([0-9]+)"))) {
        ADD_FAILURE() << "bad subsection line " << subsection;
        return offsets;
    }
    const int size = std::stoi(m[1]);
    at = lineEnd + 2;
    EXPECT_EQ(pdf.substr(at, 20), "0000000000 65535 f\r\n");
    for (int k = 1; k < size; ++k) {
        // Each entry is 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space, "n"
        // and CRLF, so entry k starts at 20 × k after the free entry.
        const std::string entry = pdf.substr(at + 20 * size_t(k), 20);
        if (!std::regex_match(entry, m, std::regex("([0-9]{10}) 00000 n\r\n"))) {
            ADD_FAILURE() << "entry " << k << " is not 20 bytes of an offset: " << entry;
            return offsets;
        }
        offsets.push_back(std::stol(m[1]));
    }
    // The trailer must follow directly after the last entry.
    EXPECT_EQ(pdf.compare(at + 20 * size_t(size), 9, "trailer\r\n"), 0) << "no trailer after the table";
    return offsets;
}

} // namespace

void ExpectSoundPdf(const std::string& path) {
    const ShellCommandResult qpdf = RunShellCommand("qpdf --check " + Quoted(path) + " 2>&1");
    EXPECT_TRUE(qpdf.Succeeded()) << "qpdf (scripts/install-deps installs it): " << qpdf.output;
    EXPECT_NE(qpdf.output.find("No syntax or stream encoding errors found"), std::string::npos)
        << qpdf.output;

    const std::string pdf = ReadTextFile(path);
    const std::vector<long> offsets = XrefOffsets(pdf);
    for (size_t k = 0; k < offsets.size(); ++k) {
        const std::string line = std::to_string(k + 1) + " 0 obj\r\n";
        // The table must point at the exact start of each object's header.
        EXPECT_EQ(pdf.compare(size_t(offsets[k]), line.size(), line), 0)
            << "object " << k + 1 << " is not at " << offsets[k];
    }
}

std::string StreamData(const std::string& pdf, int object) {
    const std::vector<long> offsets = XrefOffsets(pdf);
    // An object number outside the table gives an empty string.
    if (object < 1 || size_t(object) > offsets.size())
        return "";
    const size_t start = size_t(offsets[size_t(object - 1)]);
    const size_t stream = pdf.find("stream\r\n", start);
    const std::string dictionary = pdf.substr(start, stream - start);
    std::smatch m;
    size_t length = 0;
    // An indirect length is read from the object it refers to; a direct number follows. If neither
    // is found, the length stays 0 and the result is empty.
    if (std::regex_search(dictionary, m, std::regex("/Length ([0-9]+) 0 R"))) {
        const size_t lengthObject = size_t(offsets[size_t(std::stoi(m[1]) - 1)]);
        const std::string text = pdf.substr(lengthObject, 40);
        std::regex_search(text, m, std::regex("obj\r\n([0-9]+)\r\n"));
        length = std::stoul(m[1]);
    } else if (std::regex_search(dictionary, m, std::regex("/Length ([0-9]+)"))) {
        length = std::stoul(m[1]);
    }
    // The data begins 8 bytes after the "stream\r\n" keyword.
    return pdf.substr(stream + 8, length);
}

std::string Inflate(const std::string& zlibData) {
    std::string out;
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zlibData.data()));
    z.avail_in = uInt(zlibData.size());
    char buffer[16384];
    int status = Z_OK;
    // Inflates in 16 KiB chunks until zlib returns anything but Z_OK; whatever was decoded is
    // returned even when the stream was incomplete.
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    EXPECT_EQ(status, Z_STREAM_END) << "not a whole zlib stream";
    return out;
}

std::string ToolOutput(const std::string& command) {
    const ShellCommandResult result = RunShellCommand(command);
    EXPECT_TRUE(result.Succeeded()) << command;
    // A failed command is recorded as a test failure and gives an empty string instead of partial
    // output.
    return result.Succeeded() ? result.output : "";
}
