#pragma once
// The program's call of the PDF generation library (Lib/libViewer.so, linked at load time):
// the five texts as system strings, in the order every caller passes them.

#include <string>

// generaPDF(program folder with its trailing separator, XML path, PDF path, option, company key).
// The library throws nothing and returns nothing; the PDF at pdfPath is its only result.
void GeneraPdfExterno(const std::string& programFolder, const std::string& xmlPath,
                      const std::string& pdfPath, const std::string& option, const std::string& companyKey);
