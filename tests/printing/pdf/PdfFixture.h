#pragma once
// Tests of the PDF writer: a writer in a private current folder (where its picture files go) with
// the clock fixed at 13/12/2026 10:15:30, and the checks every written file goes through.

#include "TempFolder.h"
#include "tnpdf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

class TPicture;

class PdfTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // BeginDoc, `draw`, EndDoc into `name` of the folder; the file must pass ExpectSoundPdf.
    // Returns its bytes.
    std::string Write(const std::string& name, const std::function<void(TPrintPDF&)>& draw,
                      bool compress = false);
    // A picture read from a BMP file of the given top-down RGB rows.
    TPicture Picture(int width, int height, const std::string& rgbRows);

    TempFolder tmp;
    std::unique_ptr<CurrentFolder> here;
    TPrintPDF pdf{nullptr};
};

// qpdf finds no error; every cross-reference entry is 20 bytes and points at the first digit of its
// "n 0 obj" line; startxref points at "xref"; the file ends with "%%EOF" and CR LF.
void ExpectSoundPdf(const std::string& path);

// The data of the stream object `object` (its /Length direct or indirect), found through the
// cross-reference table.
std::string StreamData(const std::string& pdf, int object);

std::string Inflate(const std::string& zlibData);

// What a command printed on its standard output; an empty text when it failed.
std::string ToolOutput(const std::string& command);
