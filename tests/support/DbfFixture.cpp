/*
 * Writes dBASE tables for tests, either through shapelib with DbfTableWriter or through
 * python3-dbf run as a child process. It also lays out sales, line and article tables named after
 * a company number. Each record is one string per field, in the order of the field list. Text is
 * encoded into the table's code page, and each value is checked against its field width before it
 * is written raw.
 */
#include "DbfFixture.h"

#include "ShellCommand.h"
#include "TempFolder.h"

#include <shapefil.h>

#include <iconv.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace {

std::string IconvName(int codePageByte) {
    // Any code page byte other than the two named constants falls back to CP1252, and so does 0.
    switch (codePageByte) {
    case kDbfCp437:
        return "CP437";
    case kDbfCp850:
        return "CP850";
    default:
        return "CP1252";
    }
}

// UTF-8 text in the code page; a character the code page lacks is an error of the test.
std::string Encode(const std::string& utf8, int codePageByte) {
    iconv_t cd = iconv_open(IconvName(codePageByte).c_str(), "UTF-8");
    if (cd == iconv_t(-1))
        throw std::runtime_error("iconv cannot convert to " + IconvName(codePageByte));
    std::string in = utf8;
    // The target code pages use one byte per character, so the output never exceeds the input. The
    // extra room only keeps iconv from running short.
    std::string out(in.size() * 2 + 4, '\0');
    char* inp = in.data();
    size_t inLeft = in.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // Any failed conversion throws, including a character the code page lacks.
    if (rc == size_t(-1))
        throw std::runtime_error("'" + utf8 + "' has no form in " + IconvName(codePageByte));
    // Trims to the bytes actually written.
    out.resize(out.size() - outLeft);
    return out;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Number(double value, const DbfField& f) {
    char buf[64];
    // The value is right-aligned to the field width with the field's decimals: 1.5 in a 15,6 field
    // becomes seven spaces and "1.500000". A value needing more characters than the width throws
    // instead of being cut.
    std::snprintf(buf, sizeof buf, "%*.*f", f.width, f.decimals, value);
    if (int(std::string(buf).size()) > f.width)
        throw std::runtime_error("value too wide for " + f.name);
    return buf;
}

// Single-quotes a value for the shell. An embedded quote becomes '\'' , which closes the quoting,
// adds an escaped quote and reopens it.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string JsonText(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// The writer of python3-dbf, run by the system's own Python (where Debian installs the module).
const char* kPythonWriter = R"PY(
import dbf, json, sys, datetime
table = json.load(open(sys.argv[1], encoding='utf-8'))
fields = []
for f in table['fields']:
    if f['type'] == 'C':
        fields.append('%s C(%d)' % (f['name'], f['width']))
    elif f['type'] == 'N':
        fields.append('%s N(%d,%d)' % (f['name'], f['width'], f['decimals']))
    else:
        fields.append('%s %s' % (f['name'], f['type']))
t = dbf.Table(table['path'], '; '.join(fields), dbf_type='db3', codepage=table['codepage'])
t.open(dbf.READ_WRITE)
for rec in table['records']:
    row = []
    for f, v in zip(table['fields'], rec['values']):
        if f['type'] == 'N':
            row.append(float(v) if v.strip() else None)
        elif f['type'] == 'D':
            row.append(dbf.Date(int(v[0:4]), int(v[4:6]), int(v[6:8])) if v.strip() else None)
        elif f['type'] == 'L':
            row.append(v == 'T')
        else:
            row.append(v)
    t.append(tuple(row))
    if rec['deleted']:
        dbf.delete(t[-1])
t.close()
)PY";

} // namespace

struct DbfTableWriter::Impl {
    DBFHandle handle = nullptr;
    std::vector<DbfField> fields;
    int codePageByte = 0;
    // The number of rows added so far, which is also the index of the next record.
    int records = 0;
    std::string path;    // as asked for
    std::string created; // shapelib names the file with ".dbf" in lower case
};

DbfTableWriter::DbfTableWriter(const std::string& path, std::vector<DbfField> fields, int codePageByte)
    : m_impl(new Impl) {
    m_impl->fields = std::move(fields);
    m_impl->codePageByte = codePageByte;
    m_impl->path = path;
    // The .dbf name that shapelib will create. Close renames it back to path when the two differ,
    // e.g. FACT01.DBF is created as FACT01.dbf.
    m_impl->created = std::filesystem::path(path).replace_extension(".dbf").string();
    // Both names are removed so the table starts empty; a missing file is no error for remove.
    std::filesystem::remove(path);
    std::filesystem::remove(m_impl->created);
    const std::string ldid = "LDID/" + std::to_string(codePageByte);
    // A code page byte of 0 passes no code page; any other byte is given as LDID/<byte>.
    m_impl->handle = DBFCreateEx(path.c_str(), codePageByte ? ldid.c_str() : nullptr);
    if (!m_impl->handle) {
        // A throwing constructor never runs the destructor, so Impl is freed here by hand.
        delete m_impl;
        throw std::runtime_error("shapelib cannot create " + path);
    }
    for (const DbfField& f : m_impl->fields) {
        // The generic type is only used by DBFAddField, as a fallback when the native type letter
        // is refused.
        const DBFFieldType type = f.type == 'C'   ? FTString
                                  : f.type == 'N' ? (f.decimals ? FTDouble : FTInteger)
                                  : f.type == 'D' ? FTDate
                                                  : FTLogical;
        if (DBFAddNativeFieldType(m_impl->handle, f.name.c_str(), f.type, f.width, f.decimals) < 0 &&
            DBFAddField(m_impl->handle, f.name.c_str(), type, f.width, f.decimals) < 0) {
            DBFClose(m_impl->handle);
            delete m_impl;
            throw std::runtime_error("shapelib refuses the field " + f.name);
        }
    }
}

DbfTableWriter::~DbfTableWriter() {
    Close();
    delete m_impl;
}

void DbfTableWriter::Add(const std::vector<std::string>& values, bool deleted) {
    if (values.size() != m_impl->fields.size())
        throw std::runtime_error("one value per field");
    // Records are numbered 0, 1, 2 and so on, in the order Add is called.
    const int rec = m_impl->records++;
    for (size_t i = 0; i < values.size(); ++i) {
        const DbfField& f = m_impl->fields[i];
        std::string raw;
        switch (f.type) {
        case 'C':
            raw = Encode(values[i], m_impl->codePageByte);
            break;
        case 'N':
            // An empty number stays empty and ends up as blanks; any other value is parsed and
            // reformatted with the field's width and decimals.
            raw = values[i].empty() ? std::string() : Number(std::stod(values[i]), f);
            break;
        default:
            // Dates and logicals go in as given, so a date must already be YYYYMMDD text and a
            // logical a letter such as T.
            raw = values[i];
            break;
        }
        if (int(raw.size()) > f.width)
            throw std::runtime_error("value too wide for " + f.name);
        // Every field is stored as fixed-width text padded with spaces.
        raw.resize(size_t(f.width), ' ');
        if (!DBFWriteAttributeDirectly(m_impl->handle, rec, int(i), raw.data()))
            throw std::runtime_error("shapelib cannot write " + f.name);
    }
    // The deletion mark is set after the values have created the record.
    if (deleted)
        DBFMarkRecordDeleted(m_impl->handle, rec, 1);
}

void DbfTableWriter::Close() {
    // Close can run twice, once directly and again from the destructor; the null handle makes the
    // second call do nothing.
    if (m_impl->handle) {
        DBFClose(m_impl->handle);
        m_impl->handle = nullptr;
        if (m_impl->created != m_impl->path)
            std::filesystem::rename(m_impl->created, m_impl->path);
    }
}

void WriteDbfWithPython(const std::string& path, const std::vector<DbfField>& fields,
                        const std::string& codepage, const std::vector<DbfRecord>& records) {
    // The JSON and the script go into a temporary folder. Field names, type letters, widths and
    // decimals, and each record's values, are passed to the script as JSON.
    TempFolder tmp;
    std::string json =
        "{\"path\": " + JsonText(path) + ", \"codepage\": " + JsonText(codepage) + ", \"fields\": [";
    for (size_t i = 0; i < fields.size(); ++i)
        json += std::string(i ? ", " : "") + "{\"name\": " + JsonText(fields[i].name) + ", \"type\": \"" +
                fields[i].type + "\", \"width\": " + std::to_string(fields[i].width) +
                ", \"decimals\": " + std::to_string(fields[i].decimals) + "}";
    json += "], \"records\": [";
    for (size_t r = 0; r < records.size(); ++r) {
        json += std::string(r ? ", " : "") + "{\"deleted\": " + (records[r].deleted ? "true" : "false") +
                ", \"values\": [";
        for (size_t i = 0; i < records[r].values.size(); ++i)
            json += std::string(i ? ", " : "") + JsonText(records[r].values[i]);
        json += "]}";
    }
    json += "]}";
    WriteTextFile(tmp.File("table.json"), json);
    WriteTextFile(tmp.File("write.py"), kPythonWriter);
    // Any old table is removed first, so the script creates the table afresh.
    std::filesystem::remove(path);
    // The 2>&1 folds Python's error output into result.output, so the thrown message carries it.
    const auto result = RunShellCommand("/usr/bin/python3 " + Quote(tmp.File("write.py")) + " " +
                                        Quote(tmp.File("table.json")) + " 2>&1");
    if (!result.Succeeded())
        throw std::runtime_error("python3-dbf failed: " + result.output);
}

std::string SaeSalesTable(int company) {
    // Two-digit company numbers: company 3 gives FACT03 and company 12 gives FACT12.
    return std::string("FACT") + (company < 10 ? "0" : "") + std::to_string(company);
}

std::string SaeLinesTable(int company) {
    // Company 3 gives FA0TY3 and company 12 gives FAYT12.
    return (company <= 9 ? "FA0TY" : "FAYT") + std::to_string(company);
}

std::string SaeArticlesTable(int company) {
    // Company 3 gives INVE03 and company 12 gives INVE12.
    return std::string("INVE") + (company < 10 ? "0" : "") + std::to_string(company);
}

namespace {

// Each entry is a name, a type letter, a width and decimals, with decimals 0 when omitted. Records
// must give their values in this order.
const std::vector<DbfField> kSalesFields = {
    {"TIP_DOC", 'C', 1},      {"CVE_DOC", 'C', 20},     {"CVE_CLPV", 'C', 10},    {"STATUS", 'C', 1},
    {"CVE_VEND", 'C', 5},     {"FECHA_DOC", 'D', 8},    {"FECHA_ENT", 'D', 8},    {"FECHA_VEN", 'D', 8},
    {"CAN_TOT", 'N', 15, 6},  {"IMP_TOT1", 'N', 15, 6}, {"IMP_TOT2", 'N', 15, 6}, {"IMP_TOT3", 'N', 15, 6},
    {"IMP_TOT4", 'N', 15, 6}, {"DES_TOT", 'N', 15, 6},  {"NUM_ALMA", 'N', 4},     {"OBS_COND", 'C', 25},
};
const std::vector<DbfField> kLineFields = {
    {"TIP_DOC", 'C', 1},    {"CVE_DOC", 'C', 20},  {"NUM_PAR", 'N', 4},  {"CVE_ART", 'C', 20},
    {"CANT", 'N', 15, 6},   {"PXS", 'N', 15, 6},   {"PREC", 'N', 15, 6}, {"COST", 'N', 15, 6},
    {"IMPU1", 'N', 8, 4},   {"IMPU2", 'N', 8, 4},  {"IMPU3", 'N', 8, 4}, {"IMPU4", 'N', 8, 4},
    {"DESC1", 'N', 8, 4},   {"DESC2", 'N', 8, 4},  {"DESC3", 'N', 8, 4}, {"NUM_ALM", 'N', 4},
    {"UNI_VENTA", 'C', 10}, {"TIPO_PROD", 'C', 1},
};
const std::vector<DbfField> kArticleFields = {
    {"CLV_ART", 'C', 20}, {"DESCR", 'C', 40},    {"LIN_PROD", 'C', 5},
    {"UNI_MED", 'C', 10}, {"EXIST", 'N', 15, 6}, {"STATUS", 'C', 1},
};

// Six decimals for any number; the field writer then reformats it to the field's own width and
// decimals.
std::string Num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// SAE keeps document keys right-aligned in their field.
std::string RightAligned(const std::string& key, int width) {
    // Pads on the left: key "12" in width 20 gets 18 spaces. A key at or past the width passes
    // unchanged, and a longer one later throws as too wide.
    return key.size() >= size_t(width) ? key : std::string(size_t(width) - key.size(), ' ') + key;
}

std::string FileName(const std::string& table, bool lower) {
    // An upper-case table name with .DBF, or a lower-case one with .dbf.
    return lower ? Lower(table) + ".dbf" : Upper(table) + ".DBF";
}

} // namespace

void WriteSaeTables(const std::string& folder, const SaeData& data, const SaeFolderOptions& options) {
    const auto path = [&](const std::string& table) {
        return (std::filesystem::path(folder) / FileName(table, options.lowerCaseNames)).string();
    };
    {
        // The enclosing braces close this table, and rename its file, before the line table is
        // written.
        DbfTableWriter sales(path(SaeSalesTable(options.company)), kSalesFields, options.codePageByte);
        for (const SaeSale& s : data.sales)
            sales.Add({s.tipDoc, RightAligned(s.key, 20), s.customer, "E", "1", s.fechaDoc, s.fechaDoc,
                       s.fechaVen, Num(s.canTot), Num(s.impTot1), Num(0), Num(0), Num(s.impTot4),
                       Num(s.desTot), "1", ""},
                      s.deleted);
    }
    std::vector<DbfRecord> lines;
    // Keyed by type letter plus key, so line numbers restart at 1 for each document: two lines of
    // the same document get 1 and 2.
    std::map<std::string, int> parts; // line numbers run within each document
    for (const SaeLine& l : data.lines) {
        lines.push_back({{l.tipDoc, RightAligned(l.key, 20), std::to_string(++parts[l.tipDoc + l.key]),
                          l.article, Num(l.cant), Num(l.cant), Num(l.prec), Num(l.prec / 2), Num(l.impu1),
                          Num(0), Num(0), Num(l.impu4), Num(l.desc1), Num(0), Num(0), "1", "pz", "P"},
                         l.deleted});
        // Columns named in blank are emptied by name and stored as blank fields; a name not in
        // kLineFields changes nothing.
        for (const std::string& column : l.blank)
            for (size_t i = 0; i < kLineFields.size(); ++i)
                if (kLineFields[i].name == column)
                    lines.back().values[i].clear();
    }
    if (options.pythonLines) {
        // The Python writer takes the code page by its iconv name in lower case, e.g. cp1252.
        WriteDbfWithPython(path(SaeLinesTable(options.company)), kLineFields,
                           Lower(IconvName(options.codePageByte)), lines);
    } else {
        DbfTableWriter writer(path(SaeLinesTable(options.company)), kLineFields, options.codePageByte);
        for (const DbfRecord& r : lines)
            writer.Add(r.values, r.deleted);
    }
    // Each article gets the fixed line GEN, a stock of 100 and status A.
    DbfTableWriter articles(path(SaeArticlesTable(options.company)), kArticleFields, options.codePageByte);
    for (const SaeArticle& a : data.articles)
        articles.Add({a.key, a.descr, "GEN", a.unit, Num(100), "A"}, a.deleted);
}
