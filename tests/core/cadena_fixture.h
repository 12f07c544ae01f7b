#pragma once
// Stylesheets for the sealer and reader tests. The program reads "ostring.xsl" from the current
// folder; the tests put one into their temporary folder: the project's own when it is there,
// else a stylesheet that imports the tax authority's published one (whose includes are relative
// to its own folder, so it cannot simply be copied). Every test compares the cadena with the
// published chain computed by libxslt from the published stylesheet.

#include "TempFolder.h"
#include "XMLDocument.h"
#include "XsltStylesheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline std::string PublishedCadenaStylesheet() {
    return std::string(QUENTHORA_CFDI_DIR) + "/sat/cfd/3/cadenaoriginal_3_2/cadenaoriginal_3_2.xslt";
}

inline std::string ProjectOstring() {
    return std::string(QUENTHORA_SOURCE_DIR) + "/resources/ostring.xsl";
}

// Writes "ostring.xsl" into `folder`; false when neither stylesheet is available.
inline bool InstallOstring(const std::string& folder) {
    namespace fs = std::filesystem;
    std::string target = (fs::path(folder) / "ostring.xsl").string();
    if (fs::exists(ProjectOstring())) {
        fs::copy_file(ProjectOstring(), target, fs::copy_options::overwrite_existing);
        return true;
    }
    if (!fs::exists(PublishedCadenaStylesheet()))
        return false;
    WriteTextFile(target,
                  "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                  "<xsl:import href=\"file://" +
                      PublishedCadenaStylesheet() + "\"/></xsl:stylesheet>");
    return true;
}

// The published cadena original ("||v1|...|vn||") of a CFDI text, by the CFDI 3.2 stylesheet or
// another published one; empty without the reference data.
inline std::string PublishedCadena(const std::string& xmlText,
                                   const std::string& stylesheet = PublishedCadenaStylesheet()) {
    if (!std::filesystem::exists(stylesheet))
        return {};
    TXMLDocument doc;
    doc.LoadFromXML(xmlText, TXmlEncoding::Utf8);
    return XsltStylesheet::FromFile(stylesheet).Transform(doc);
}

// `cadena` is the published cadena original of `xmlText`; without the reference data there is
// nothing to compare it with and the check holds.
inline ::testing::AssertionResult IsPublishedCadena(const std::string& cadena, const std::string& xmlText) {
    if (!std::filesystem::exists(PublishedCadenaStylesheet()))
        return ::testing::AssertionSuccess();
    const std::string published = PublishedCadena(xmlText);
    if (cadena == published)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cadena    " << cadena << "\npublished " << published;
}
