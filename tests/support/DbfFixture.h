#pragma once
// dBase tables made at test time, as the tables of a SAE 3.0 installation are found on disk.
//
// DbfTableWriter writes with shapelib's writer: the header's code-page byte, and each field's
// bytes exactly (blank-padded keys with their leading blanks, yyyymmdd dates), texts converted
// from UTF-8 to the file's code page by iconv. WriteDbfWithPython writes the same kind of table
// with python3-dbf, an independent writer.
//
// WriteSaeTables builds a SAE folder on them: the sales FACTnn, their lines FA0TYn (FAYTnn from
// company 10 on) and the articles INVEnn, with the columns the generated SAE queries read.

#include <string>
#include <vector>

struct DbfField {
    std::string name;
    char type; // 'C', 'N', 'D', 'L'
    int width;
    int decimals = 0;
};

// Code-page bytes of a dBase header.
inline constexpr int kDbfNoCodePage = 0x00;
inline constexpr int kDbfCp437 = 0x01;
inline constexpr int kDbfCp850 = 0x02;
inline constexpr int kDbfWindowsAnsi = 0x03;
inline constexpr int kDbfWindows1252 = 0x57;

class DbfTableWriter {
public:
    // Creates the file (replacing one of that name) with the fields and the code-page byte.
    // Throws std::runtime_error when shapelib refuses.
    DbfTableWriter(const std::string& path, std::vector<DbfField> fields, int codePageByte);
    ~DbfTableWriter();
    DbfTableWriter(const DbfTableWriter&) = delete;
    DbfTableWriter& operator=(const DbfTableWriter&) = delete;

    // One record, values in field order: C the UTF-8 text, written in the file's code page and
    // padded with blanks on the right (blanks it starts with are kept); N the number's text, right
    // aligned; D yyyymmdd or empty; L "T" or "F". A deleted record carries the deletion mark.
    void Add(const std::vector<std::string>& values, bool deleted = false);
    // Writes the header and closes the file; the destructor does it too.
    void Close();

private:
    struct Impl;
    Impl* m_impl;
};

// A table written by python3-dbf (dBase III) with the code page as Python names it ("cp1252",
// "cp850", "cp437"); values as for DbfTableWriter::Add, numbers as their text. Throws
// std::runtime_error when the writer fails.
struct DbfRecord {
    std::vector<std::string> values;
    bool deleted = false;
};
void WriteDbfWithPython(const std::string& path, const std::vector<DbfField>& fields,
                        const std::string& codepage, const std::vector<DbfRecord>& records);

// A sale of the SAE sales table, one of its lines and one article.
struct SaeSale {
    std::string key; // CVE_DOC, written right-aligned with leading blanks as SAE stores it
    std::string tipDoc = "F";
    std::string fechaDoc; // yyyymmdd
    std::string fechaVen; // yyyymmdd, empty for none
    double canTot = 0;
    double desTot = 0;
    double impTot1 = 0; // IEPS
    double impTot4 = 0; // IVA
    std::string customer = {};
    bool deleted = false;
};
struct SaeLine {
    std::string key;
    std::string tipDoc = "F";
    std::string article; // CVE_ART
    double cant = 1;
    double prec = 0;
    double desc1 = 0;  // discount, percent
    double impu1 = 0;  // IEPS, percent
    double impu4 = 16; // IVA, percent
    bool deleted = false;
    std::vector<std::string> blank = {}; // numeric columns left blank, as a number never typed ("DESC1")
};
struct SaeArticle {
    std::string key; // CLV_ART
    std::string descr;
    std::string unit; // UNI_MED
    bool deleted = false;
};
struct SaeData {
    std::vector<SaeSale> sales;
    std::vector<SaeLine> lines;
    std::vector<SaeArticle> articles;
};

struct SaeFolderOptions {
    int company = 3;
    int codePageByte = kDbfWindows1252;
    bool lowerCaseNames = false; // fact03.dbf rather than FACT03.DBF
    bool pythonLines = false;    // the lines table written by python3-dbf
};

// FACTnn, FA0TYn / FAYTnn, INVEnn of the company, as the SAE queries name them.
std::string SaeSalesTable(int company);
std::string SaeLinesTable(int company);
std::string SaeArticlesTable(int company);

// Writes the three tables into the folder (which must exist).
void WriteSaeTables(const std::string& folder, const SaeData& data, const SaeFolderOptions& options = {});
