/*
 * Answers SQL over the dBase files of one folder by copying each table a statement reads into an
 * in-memory SQLite database. Prepare looks up, or gets from Discover, the tables a text reads.
 * Discover compiles the text and, on each "no such table" error, finds the file with FindFile and
 * copies it with Load before compiling again. Refresh reloads a copy when its file's identity or
 * the short date format has changed. Every reload or new index clears the statement cache, because
 * cached statements were compiled against the old schema, and Load rebuilds on each new copy the
 * TRIM indexes that IndexTrimmedKeys added.
 */
#include "DbfFolder.h"

#include "DateTime.h"
#include "EDatabaseError.h"
#include "Format.h"
#include "QuoteIdent.h"
#include "SpanishCollation.h"
#include "Utf8.h"

#include <shapefil.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Upper halves of the DOS code pages that dBase headers name.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
constexpr char16_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};
// Windows-1252: bytes 80..9F; the rest of the upper half is Latin-1. Unassigned bytes keep their value.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The upper half of the code page of a header's language byte: 0x01 DOS USA (437), 0x02 DOS
// multilingual (850); 0x03 and 0x57 are Windows ANSI, and so is a file that names none or another.
std::u16string UpperHalf(int languageDriver) {
    // Indexed by byte minus 0x80: Load decodes each byte of 0x80 or above as table[byte - 0x80]
    // and hands that one UTF-16 unit to utf8::Append.
    std::u16string table(128, u'\0');
    for (int b = 0; b < 128; ++b) {
        switch (languageDriver) {
        case 0x01:
            table[size_t(b)] = kCp437High[b];
            break;
        case 0x02:
            table[size_t(b)] = kCp850High[b];
            break;
        default:
            // Windows ANSI: bytes 0x80..0x9F come from kCp1252High and the rest map to themselves,
            // e.g. byte 0xE9 has b = 0x69 and gives 0x80 + 0x69 = 0xE9.
            table[size_t(b)] = b < 32 ? kCp1252High[b] : char16_t(0x80 + b);
            break;
        }
    }
    return table;
}

// ASCII only: bytes of 0x80 and above are left as they are, so names with accented letters must
// match byte for byte.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

// dBase pads fields with blanks; a NUL is treated as padding too when the ends of a field are
// trimmed.
bool IsBlank(char c) {
    return c == ' ' || c == '\0';
}

// How one field of the record is copied.
enum class Kind { Text, Number, Date, Logical };

// Where a field sits in the raw record: offset counts from the record start, where byte 0 is the
// deletion flag, and width is the field's byte length from the header.
struct Column {
    Kind kind;
    int offset;
    int width;
    int decimals;
};

// yyyymmdd as the short date; dates repeat, so each one is formatted once per load.
class DateTexts {
public:
    // Returns nullptr unless the first 8 bytes are digits that form a valid date, and the caller
    // then binds the raw bytes. The pointer stays valid for the whole load because unordered_map
    // never moves its elements, so it may be bound with SQLITE_STATIC.
    const std::string* Of(const char* p) {
        int key = 0;
        for (int i = 0; i < 8; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return nullptr;
            // The 8 digits become one number yyyymmdd: key / 10000 is the year, key / 100 % 100
            // the month and key % 100 the day.
            key = key * 10 + (p[i] - '0');
        }
        auto it = m_texts.find(key);
        if (it == m_texts.end()) {
            TDateTime date;
            if (!TryEncodeDate(key / 10000, key / 100 % 100, key % 100, date))
                return nullptr;
            // Formatted with the short date in force now; that format is stored with the table so
            // that a later change reloads it.
            it = m_texts.emplace(key, DateToStr(date)).first;
        }
        return &it->second;
    }

private:
    std::unordered_map<int, std::string> m_texts;
};

std::string CurrentDateFormat() {
    // Both the format and its separator: Refresh compares this with the value stored at load time
    // and reloads when either part has changed.
    return FormatSettings.ShortDateFormat + FormatSettings.DateSeparator;
}

// Closes the table file whatever happens to the load.
struct DbfCloser {
    // Null when DBFOpenLL failed; Load checks for that before using it.
    DBFHandle handle;
    ~DbfCloser() {
        if (handle)
            DBFClose(handle);
    }
};

// Statements of one load run on a statement of their own, finalized at the end.
struct Finalizer {
    sqlite3_stmt* stmt = nullptr;
    ~Finalizer() { sqlite3_finalize(stmt); }
};

// shapelib's complaints about a file end up in the error the caller sees, not on stderr.
thread_local std::string tShapelibError;
// Installed as shapelib's error hook. Because the text is thread_local, Load can add the last
// message to the error it throws without seeing a message from another thread's load.
void KeepShapelibError(const char* message) {
    tShapelibError = message ? message : "";
}

// Tables of fewer records are searched fast enough without an index.
constexpr int kIndexedRows = 1000;

// The columns the text compares as TRIM([table.]column) = ..., each with its table when the
// text names one; literals and comments are skipped.
std::vector<std::pair<std::string, std::string>> TrimmedKeys(const std::string& sql) {
    // Splits the text into words, punctuation and literals. Names quoted with double quotes,
    // brackets or backquotes become words, so TRIM("codigo") counts like TRIM(codigo), while a
    // single-quoted literal never matches.
    struct Token {
        char kind; // 'w' word or name, 'p' punctuation, 'l' literal
        std::string text;
    };
    std::vector<Token> tokens;
    const size_t n = sql.size();
    for (size_t i = 0; i < n;) {
        const char c = sql[i];
        // Control bytes and blanks only separate tokens and are dropped.
        if (static_cast<unsigned char>(c) <= ' ') {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            // A -- comment runs to the end of the line; the newline is then dropped as a blank.
            while (i < n && sql[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '\'' || c == '"' || c == '[' || c == '`') {
            const char close = c == '[' ? ']' : c;
            std::string text;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    // A doubled closing quote stands for one quote, e.g. "a""b" gives the word
                    // a"b. A bracket cannot be doubled, so ] always closes.
                    if (close != ']' && i + 1 < n && sql[i + 1] == close) {
                        text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            // Single quotes make a literal; any other quote makes a name.
            tokens.push_back({c == '\'' ? 'l' : 'w', text});
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
                   static_cast<unsigned char>(c) >= 0x80) {
            std::string text;
            // Bytes of 0x80 and above join words, so UTF-8 names stay whole; $ may continue a word
            // but cannot start one.
            while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_' ||
                             sql[i] == '$' || static_cast<unsigned char>(sql[i]) >= 0x80))
                text += sql[i++];
            tokens.push_back({'w', text});
        } else {
            // Every other character is a token of its own, so "(", ")", "." and "=" can be matched
            // one by one.
            tokens.push_back({'p', std::string(1, c)});
            ++i;
        }
    }
    // True when token k exists, has the kind and, if text is given, matches it under
    // SpanishCollation's name comparison. An out-of-range k is false, which lets the dotted
    // pattern below look past k + 4.
    const auto is = [&](size_t k, char kind, const char* text = nullptr) {
        return k < tokens.size() && tokens[k].kind == kind &&
               (!text || SpanishCollation::SameName(tokens[k].text, text));
    };
    std::vector<std::pair<std::string, std::string>> keys;
    // Example: TRIM(clientes.codigo) = ? gives the tokens TRIM ( clientes . codigo ) = and the
    // pair {"clientes", "codigo"}, while TRIM(codigo) = ? gives {"", "codigo"}. Only the form with
    // = right after the closing parenthesis counts.
    for (size_t k = 0; k + 4 < tokens.size(); ++k) {
        if (!is(k, 'w', "TRIM") || !is(k + 1, 'p', "(") || !is(k + 2, 'w'))
            continue;
        if (is(k + 3, 'p', ")") && is(k + 4, 'p', "="))
            keys.push_back({std::string(), tokens[k + 2].text});
        else if (is(k + 3, 'p', ".") && is(k + 4, 'w') && is(k + 5, 'p', ")") && is(k + 6, 'p', "="))
            keys.push_back({tokens[k + 2].text, tokens[k + 4].text});
    }
    return keys;
}

int CollectRead(void* out, int action, const char* table, const char*, const char*, const char*) {
    // The authorizer reports each column read together with its table, so a table can appear many
    // times. Discover removes the duplicates.
    if (action == SQLITE_READ && table)
        static_cast<std::vector<std::string>*>(out)->push_back(Lower(table));
    return SQLITE_OK;
}

} // namespace

DbfFolder::DbfFolder(std::string folder) : m_folder(std::move(folder)) {
    std::error_code ec;
    // An empty name or a path that is not a directory fails before anything is opened; an error
    // from the check itself reads as absent.
    if (m_folder.empty() || !fs::is_directory(m_folder, ec))
        throw EDatabaseError("La carpeta de datos " + m_folder + " no existe");
    // The copies live in a private in-memory database opened without SQLite's connection mutex, so
    // one DbfFolder must not be used by two threads at once.
    const int rc = sqlite3_open_v2(":memory:", &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw EDatabaseError("No se puede abrir la base de datos en memoria de " + m_folder);
    }
    // Registered before any statement is compiled on this connection.
    SpanishCollation::Register(m_db);
    m_statements = std::make_unique<StatementCache>(m_db);
}

DbfFolder::~DbfFolder() {
    // The statement cache goes before the connection it was made on.
    m_statements.reset();
    sqlite3_close_v2(m_db);
}

void DbfFolder::Execute(const std::string& sql) {
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EDatabaseError::OfEngine(m_db);
}

const std::vector<TFieldDef>* DbfFolder::FieldsOf(const std::string& table) const {
    // Looked up in lower case, so any letter case finds the table. The pointer becomes dangling
    // once the table is reloaded or dropped.
    auto it = m_tables.find(Lower(table));
    return it == m_tables.end() ? nullptr : &it->second.fields;
}

std::string DbfFolder::FindFile(const std::string& table) const {
    // Matches the lower-cased file name against <table>.dbf. Non-regular entries are skipped, and
    // a folder that cannot be read yields no match rather than an error.
    const std::string wanted = Lower(table) + ".dbf";
    std::string found;
    std::error_code ec;
    // Only a file of the folder itself matches: a name cannot reach another folder.
    for (const auto& entry : fs::directory_iterator(m_folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (Lower(name) != wanted || !entry.is_regular_file(ec))
            continue;
        // Two files that differ only in letter case: the same one every time.
        if (found.empty() || entry.path().string() < found)
            found = entry.path().string();
    }
    return found;
}

StatementCache::Lease DbfFolder::Prepare(const std::string& sql) {
    // m_reads maps each text to the tables it reads, so Discover compiles a text only once and
    // later calls only check the files.
    auto it = m_reads.find(sql);
    if (it == m_reads.end()) {
        // Texts differ by the key searched for: the list is kept from growing without end.
        if (m_reads.size() >= 512)
            m_reads.clear();
        std::vector<std::string> tables = Discover(sql);
        it = m_reads.emplace(sql, std::move(tables)).first;
        // Discover may have just loaded tables, so their row counts are already known here.
        IndexTrimmedKeys(sql, it->second);
    }
    bool reloaded = false;
    // Every table is refreshed, with no short-circuit after the first reload; Refresh throws when
    // a table's file is gone.
    for (const std::string& key : it->second)
        reloaded = Refresh(key) || reloaded;
    // A reload drops and recreates its table, so statements compiled before it are cleared before
    // one is handed out.
    if (reloaded)
        m_statements->Clear();
    return m_statements->Acquire(sql);
}

std::vector<std::string> DbfFolder::Discover(const std::string& sql) {
    // Each compilation stops at the first table the copy lacks; a statement names a few tables.
    for (int attempt = 0;; ++attempt) {
        std::vector<std::string> reads;
        sqlite3_set_authorizer(m_db, &CollectRead, &reads);
        Finalizer st;
        const int rc = sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &st.stmt, nullptr);
        // Removed before anything else runs, so Load's own statements are not recorded.
        sqlite3_set_authorizer(m_db, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            std::vector<std::string> tables;
            // Only names that are copies of a folder file are kept, each once and in order of
            // first read.
            for (std::string& name : reads)
                if (m_tables.count(name) && std::find(tables.begin(), tables.end(), name) == tables.end())
                    tables.push_back(std::move(name));
            return tables;
        }
        const std::string message = sqlite3_errmsg(m_db);
        static const std::string kNoTable = "no such table: ";
        // Any other compile error, or more than 64 retries, is reported as the engine gives it.
        if (message.rfind(kNoTable, 0) != 0 || attempt > 64)
            throw EDatabaseError::OfEngine(m_db, "Consulta: ");
        std::string table = message.substr(kNoTable.size());
        // SQLite may name the table with its schema, as main.clientes; the prefix is not part of
        // the file name.
        if (table.rfind("main.", 0) == 0)
            table.erase(0, 5);
        const std::string path = FindFile(table);
        if (path.empty())
            throw EDatabaseError("Consulta: la tabla " + table + " no existe en la carpeta " + m_folder,
                                 table);
        // Load is given the name in the letter case the statement used and keys the table in lower
        // case.
        Load(table, path);
    }
}

void DbfFolder::IndexTrimmedKeys(const std::string& sql, const std::vector<std::string>& tables) {
    for (const auto& [table, column] : TrimmedKeys(sql)) {
        // The table the column belongs to: the one named, or the only one read that has it.
        std::string owner;
        for (const std::string& key : tables) {
            // With a table part, only the table of that lower-cased name is considered; without
            // one, every table the text reads.
            if (!table.empty() && key != Lower(table))
                continue;
            const Table& t = m_tables.at(key);
            for (const TFieldDef& f : t.fields)
                if (f.DataType == ftString && SpanishCollation::SameName(f.Name, column)) {
                    owner = owner.empty() ? key : "\n"; // a second owner: ambiguous
                    break;
                }
        }
        if (owner.empty() || owner == "\n")
            continue;
        Table& t = m_tables.at(owner);
        // Small tables and columns already indexed are skipped: a table of 999 rows is never
        // indexed, one of 1000 is.
        if (t.rows < kIndexedRows ||
            std::any_of(t.trimIndexes.begin(), t.trimIndexes.end(),
                        [&](const std::string& c) { return SpanishCollation::SameName(c, column); }))
            continue;
        CreateTrimIndex(owner, column);
        // Recorded so that Load indexes the column again on the next copy.
        t.trimIndexes.push_back(column);
    }
}

void DbfFolder::CreateTrimIndex(const std::string& table, const std::string& column) {
    // A new index changes the schema, so cached statements are cleared first.
    m_statements->Clear();
    // Named table~trim~column, e.g. clientes~trim~codigo, and IF NOT EXISTS makes a repeat
    // harmless. The index is on TRIM(column), the expression the statements compare.
    Execute("CREATE INDEX IF NOT EXISTS " + QuoteIdent(table + "~trim~" + Lower(column)) + " ON " +
            QuoteIdent(table) + " (TRIM(" + QuoteIdent(column) + "))");
}

bool DbfFolder::Refresh(const std::string& key) {
    auto it = m_tables.find(key);
    // A key that is not loaded reports no reload.
    if (it == m_tables.end())
        return false;
    std::string path = it->second.path;
    auto identity = IdentityOf(path);
    // With no identity the stored path is gone; FindFile looks again under any letter case.
    if (!identity) {
        // Replaced by a file whose name differs in letter case, or removed.
        path = FindFile(key);
        if (path.empty()) {
            // The copy is dropped and forgotten before the error, so a later statement looks for
            // the file afresh.
            Execute("DROP TABLE IF EXISTS " + QuoteIdent(key));
            m_tables.erase(it);
            m_statements->Clear();
            throw EDatabaseError("Consulta: la tabla " + key + " no existe en la carpeta " + m_folder, key);
        }
    } else if (*identity == it->second.identity && it->second.dateFormat == CurrentDateFormat()) {
        return false;
    }
    // Reloaded under the lower-case key.
    Load(key, path);
    return true;
}

// Builds the table from the header, drops any earlier copy and inserts every record not marked
// deleted in one transaction. On any exception, the rollback and drop leave no copy at all.
void DbfFolder::Load(const std::string& table, const std::string& path) {
    // The identity before reading: a file changed while it is read is read again next time.
    const auto identity = IdentityOf(path);
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = &KeepShapelibError;
    // Cleared first, so the error below can only name a message from this open.
    tShapelibError.clear();
    DbfCloser file{DBFOpenLL(path.c_str(), "rb", &hooks)};
    // Also fails when the file vanished between FindFile and here.
    if (!identity || !file.handle)
        throw EDatabaseError("No se puede leer la tabla " + path +
                                 (tShapelibError.empty() ? "" : ": " + tShapelibError),
                             table);
    DBFHandle h = file.handle;

    Table loaded;
    loaded.path = path;
    loaded.identity = *identity;
    loaded.dateFormat = CurrentDateFormat();
    std::vector<Column> columns;
    std::string create = "CREATE TABLE " + QuoteIdent(table) + " (";
    int offset = 1; // after the deletion flag
    const int fieldCount = DBFGetFieldCount(h);
    for (int i = 0; i < fieldCount; ++i) {
        // Zeroed and one byte longer than shapelib's name limit, so the name is always terminated.
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(h, i, name, &width, &decimals);
        const char type = DBFGetNativeFieldType(h, i);
        TFieldDef def;
        def.Name = name;
        // Offsets accumulate widths: fields of width 10 and 8 sit at 1 and 11, and the record is
        // 19 bytes.
        Column column{Kind::Text, offset, width, decimals};
        const char* sqlType = "TEXT";
        // N and F are numbers, D is a date kept as text and L is logical 0 or 1. Any other type is
        // text, and only C fields get a size for length checks.
        switch (type) {
        case 'N':
        case 'F':
            column.kind = Kind::Number;
            def.DataType = ftFloat;
            sqlType = "NUMERIC";
            break;
        case 'D':
            column.kind = Kind::Date;
            def.DataType = ftString;
            break;
        case 'L':
            column.kind = Kind::Logical;
            def.DataType = ftBoolean;
            sqlType = "INTEGER";
            break;
        default:
            def.DataType = ftString;
            def.Size = type == 'C' ? width : 0;
            break;
        }
        if (i)
            create += ", ";
        create += QuoteIdent(def.Name) + " " + sqlType;
        columns.push_back(column);
        loaded.fields.push_back(std::move(def));
        offset += width;
    }
    create += ")";
    // A header with no fields, or whose widths plus the flag byte differ from the record length,
    // is refused before the old copy is touched.
    if (fieldCount <= 0 || offset != h->nRecordLength)
        throw EDatabaseError("La tabla " + path + " no tiene un formato dBase válido", table);

    // Keys indexed on the earlier copy are indexed again on this one.
    std::vector<std::string> trimIndexes;
    // Indexes of the old copy are saved before its entry is erased.
    if (auto old = m_tables.find(Lower(table)); old != m_tables.end())
        trimIndexes = std::move(old->second.trimIndexes);
    m_tables.erase(Lower(table));
    // Statements compiled against the old table are cleared before it is dropped.
    m_statements->Clear();
    Execute("DROP TABLE IF EXISTS " + QuoteIdent(table));
    Execute(create);
    // From here a failure leaves no half-read table behind.
    struct Undo {
        DbfFolder* self;
        std::string table;
        bool done = false;
        ~Undo() {
            if (done)
                return;
            // Ends the open transaction if there is one; the drop then removes the table created
            // above, outside the transaction.
            sqlite3_exec(self->m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_exec(self->m_db, ("DROP TABLE IF EXISTS " + QuoteIdent(table)).c_str(), nullptr, nullptr,
                         nullptr);
        }
    } undo{this, table};

    // One placeholder per field in field order: parameter i + 1 is field i.
    std::string insert = "INSERT INTO " + QuoteIdent(table) + " VALUES (";
    for (int i = 0; i < fieldCount; ++i)
        insert += i ? ", ?" : "?";
    insert += ")";
    Finalizer st;
    if (sqlite3_prepare_v2(m_db, insert.c_str(), int(insert.size()), &st.stmt, nullptr) != SQLITE_OK)
        throw EDatabaseError::OfEngine(m_db, {}, table);

    // Each load decodes by the code page its own header names.
    const std::u16string upper = UpperHalf(h->iLanguageDriver);
    DateTexts dates;
    // One buffer per field: text is bound without copying, so each decoded field must stay alive
    // until the row is stepped.
    std::vector<std::string> decoded(static_cast<size_t>(fieldCount));
    Execute("BEGIN");
    const int records = DBFGetRecordCount(h);
    for (int r = 0; r < records; ++r) {
        // The raw record, flag byte first. Null means a read error, which is reported with
        // shapelib's message.
        const char* record = static_cast<const char*>(DBFReadTuple(h, r));
        if (!record)
            throw EDatabaseError("No se puede leer el registro " + std::to_string(r + 1) + " de " + path +
                                     ": " + tShapelibError,
                                 table);
        // Records flagged * are deleted and are not copied.
        if (record[0] == '*')
            continue;
        for (int i = 0; i < fieldCount; ++i) {
            const Column& c = columns[size_t(i)];
            const char* p = record + c.offset;
            int end = c.width;
            // Trailing blanks and NULs are dropped and leading ones stay: "  AB  " in a field of
            // width 6 becomes "  AB".
            while (end > 0 && IsBlank(p[end - 1]))
                --end;
            const int index = i + 1;
            switch (c.kind) {
            case Kind::Text: {
                bool ascii = true;
                for (int k = 0; k < end && ascii; ++k)
                    ascii = static_cast<unsigned char>(p[k]) < 0x80;
                if (ascii) {
                    // Pure ASCII is bound straight from the record buffer.
                    sqlite3_bind_text(st.stmt, index, p, end, SQLITE_STATIC);
                    break;
                }
                std::string& out = decoded[size_t(i)];
                out.clear();
                for (int k = 0; k < end; ++k) {
                    const auto b = static_cast<unsigned char>(p[k]);
                    // Bytes below 0x80 are the same in every code page; the rest go through the
                    // header's table.
                    if (b < 0x80)
                        out += char(b);
                    else
                        utf8::Append(out, upper[b - 0x80]);
                }
                sqlite3_bind_text(st.stmt, index, out.data(), int(out.size()), SQLITE_STATIC);
                break;
            }
            case Kind::Number: {
                int begin = 0;
                while (begin < end && IsBlank(p[begin]))
                    ++begin;
                // An all-blank number is null.
                if (begin == end) {
                    sqlite3_bind_null(st.stmt, index);
                    break;
                }
                const char* b = p + begin;
                const char* e = p + end;
                // from_chars rejects a leading +, so "+7" is read as 7.
                if (*b == '+')
                    ++b;
                int64_t whole = 0;
                double real = 0;
                // Whole numbers first: "12" binds as integer 12, while "12.50" stops at the point
                // as an integer and binds as the double 12.5. In both cases the whole text must be
                // consumed.
                if (auto ri = std::from_chars(b, e, whole); ri.ec == std::errc() && ri.ptr == e)
                    sqlite3_bind_int64(st.stmt, index, whole);
                else if (auto rd = std::from_chars(b, e, real);
                         rd.ec == std::errc() && rd.ptr == e && std::isfinite(real))
                    sqlite3_bind_double(st.stmt, index, real);
                else // not a number (an overflow of the field's width): kept so that a reader sees it
                    sqlite3_bind_text(st.stmt, index, p + begin, end - begin, SQLITE_STATIC);
                break;
            }
            case Kind::Date: {
                // A blank date is null.
                if (end == 0) {
                    sqlite3_bind_null(st.stmt, index);
                    break;
                }
                // Only 8-byte values are tried as yyyymmdd; anything else, or digits that are no
                // valid date, is kept as raw text.
                const std::string* text = end == 8 ? dates.Of(p) : nullptr;
                if (text)
                    sqlite3_bind_text(st.stmt, index, text->data(), int(text->size()), SQLITE_STATIC);
                else
                    sqlite3_bind_text(st.stmt, index, p, end, SQLITE_STATIC);
                break;
            }
            case Kind::Logical: {
                // An empty field, '?' or any other letter is neither true nor false and is stored
                // as null.
                const char v = end > 0 ? p[0] : ' ';
                if (v == 'T' || v == 't' || v == 'Y' || v == 'y')
                    sqlite3_bind_int(st.stmt, index, 1);
                else if (v == 'F' || v == 'f' || v == 'N' || v == 'n')
                    sqlite3_bind_int(st.stmt, index, 0);
                else
                    sqlite3_bind_null(st.stmt, index);
                break;
            }
            }
        }
        // A failed insert aborts the load, and Undo rolls it back.
        if (sqlite3_step(st.stmt) != SQLITE_DONE)
            throw EDatabaseError::OfEngine(m_db, {}, table);
        // Reset keeps the compiled insert; every parameter is bound again for the next row.
        sqlite3_reset(st.stmt);
        // Counts inserted rows only, so deleted records do not bring a table up to the indexing
        // threshold.
        ++loaded.rows;
    }
    Execute("COMMIT");
    // From here on, a failure no longer undoes the load.
    undo.done = true;
    ++m_tableReads;
    // The entry exists only after commit, so a failed load leaves the table unknown rather than
    // half read.
    Table& kept = m_tables[Lower(table)] = std::move(loaded);
    // An old index is rebuilt only if the new file still has that field; a renamed or removed
    // field loses its index.
    for (const std::string& column : trimIndexes)
        if (std::any_of(kept.fields.begin(), kept.fields.end(),
                        [&](const TFieldDef& f) { return SpanishCollation::SameName(f.Name, column); })) {
            CreateTrimIndex(Lower(table), column);
            kept.trimIndexes.push_back(column);
        }
}
