#pragma once
// TIniFile: settings files with the Windows profile rules the program was written against.
// Section and key names compare case-insensitively (also the Spanish letters), the order of
// sections, keys, comments and unreadable lines is kept on rewrite, and a value is stored as is:
// everything after the first "=", trimmed, with one pair of enclosing quotes dropped on reading.
// Every write reaches the disk at once, through a temporary file renamed into place; every read
// sees what another TIniFile wrote to the same file meanwhile. Text is UTF-8: a line of other bytes
// is read as Windows-1252, and a write of text that is not UTF-8 is refused. A write that fails (a
// read-only file, a full disk) throws and leaves both the file and the object as they were.
// A file that exists but cannot be read whole (over the object's read limit, not readable) is never
// taken for an empty one: every read and write of it throws, naming it, and it is never written
// over; the object writes only what it has read.

#include "DateTime.h"
#include "Exceptions.h"
#include "FileContents.h"
#include "StringList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A settings file that cannot be written, or a name or value that the file cannot hold.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// The message of a settings file that exists but cannot be read whole: `error` is the errno of
// the read, `limit` the bound it was read with.
EIniFileException UnreadableSettingsFile(const std::string& fileName, int error, std::size_t limit);

// Why a settings text does not read as a settings file, or empty when it does: every line blank, a
// comment (";" or "#"), a section heading, or "name=value" under a heading, with no control
// characters; a UTF-8 byte order mark may open it. For a file that must not be read past such a line
// (bytes run into a heading would hide the section): "la línea 1 no es una sección, un valor ni un
// comentario".
std::string SettingsTextDamage(const std::string& text);

// The message of a settings file whose text is damaged, `why` as SettingsTextDamage gives it.
EIniFileException DamagedSettingsFile(const std::string& fileName, const std::string& why);

// Settings files of a few lines (a rate, a regime per company, nine fuel prices) are read with this
// bound, far above what they hold: a huge one is refused at its size and costs no memory.
inline constexpr std::size_t kShortSettingsLimit = std::size_t(256) << 10;

class TIniFile {
public:
    // `readLimit`: the largest file read (kFileContentsLimit unless the file is a short one).
    explicit TIniFile(std::string fileName, std::size_t readLimit = kFileContentsLimit);

    const std::string& FileName() const { return m_fileName; }

    // Missing file, section or key gives the default; so does a number or date that does not read.
    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& def) const;
    int ReadInteger(const std::string& section, const std::string& ident, int def) const;
    bool ReadBool(const std::string& section, const std::string& ident, bool def) const;
    double ReadFloat(const std::string& section, const std::string& ident, double def) const;
    TDateTime ReadDate(const std::string& section, const std::string& ident, TDateTime def) const;
    TDateTime ReadDateTime(const std::string& section, const std::string& ident, TDateTime def) const;

    // Creates the file and its folder when missing. Booleans are written as "1" and "0",
    // numbers and dates in the program's forced formats (decimal ".", short date "d/m/yyyy").
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    void WriteFloat(const std::string& section, const std::string& ident, double value);
    void WriteDate(const std::string& section, const std::string& ident, TDateTime value);

    // The lists are cleared first.
    void ReadSection(const std::string& section, TStringList& strings) const;       // key names
    void ReadSections(TStringList& strings) const;                                  // section names
    void ReadSectionValues(const std::string& section, TStringList& strings) const; // "key=value"

    void DeleteKey(const std::string& section, const std::string& ident);
    void EraseSection(const std::string& section);
    // A section counts only when it holds at least one key: an empty heading is no section.
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;
    // Writes the content this object holds back to the file (the writes above already did).
    void UpdateFile();

private:
    enum class LineKind : uint8_t { Other, Section, Key };
    struct Line {
        LineKind Kind = LineKind::Other;
        std::string Text;  // the line as read (without its line break), or as written
        std::string Name;  // section or key name, trimmed
        std::string Value; // key value, trimmed, quotes kept
    };
    struct FileStamp {
        bool Exists = false;
        uint64_t Size = 0;
        int64_t ModifiedNs = 0;
        uint64_t Inode = 0;
        bool operator==(const FileStamp&) const = default;
    };

    void Refresh() const;
    // Writes `lines` to the file and, once written, makes them this object's lines; a failed write
    // throws and leaves the object as it was.
    void Save(std::vector<Line> lines);
    FileStamp CurrentStamp() const;
    void Parse(const std::string& bytes) const;
    // Index of the header line of the first section of that name; -1 when absent.
    int FindSection(const std::string& section) const;
    int SectionEnd(int header) const; // index after the section's last line
    int FindKey(const std::string& section, const std::string& ident) const;

    std::string m_fileName;
    std::size_t m_readLimit;
    mutable std::vector<Line> m_lines;
    mutable FileStamp m_stamp;
    mutable bool m_loaded = false;
    mutable bool m_crlf = false;
    mutable bool m_bom = false;
};
