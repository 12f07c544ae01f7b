/*
 * Keeps a settings file as a list of classified lines and answers every read and write from that
 * list. Each public call first runs Refresh, which compares the file's size, change time and inode
 * with those last seen and reparses only when they differ. Each write copies the lines, edits the
 * copy and hands it to Save, which writes the whole text and only then adopts the copy.
 * FindSection, SectionEnd and FindKey work by index on the held lines, so they are only valid
 * after Refresh.
 */
#include "IniFiles.h"

#include "FileAccess.h"
#include "FileContents.h"
#include "Format.h"
#include "LegacyText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Profile files trim blanks and tabs around names and values, nothing else.
std::string TrimBlanks(const std::string& s) {
    // Example: "  a b\t" gives "a b"; a text of only blanks and tabs returns early, before last
    // could fall before first.
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// One pair of matching enclosing quotes is dropped from the value.
std::string Unquote(const std::string& value) {
    // Example: 'abc' and "abc" both give abc, while "abc' stays as it is because the closing quote
    // must match the opening one; the size check keeps a lone quote unchanged.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

// There is no escaping in these files, so a text that would read back as other lines, another
// key or another section is refused instead of being written.
void CheckWritable(const std::string& section, const std::string& ident, const std::string& value) {
    // A ']' would end the heading early when Parse reads it back, because Parse takes the name up
    // to the first ']'.
    if (HasLineBreak(section) || section.find(']') != std::string::npos)
        throw EIniFileException("Invalid section name '" + section + "'");
    const std::string key = TrimBlanks(ident);
    // The key is judged trimmed, as Parse stores it: an '=' would split it at the wrong place, and
    // a leading '[' or ';' would come back as a heading or a comment.
    if (key.empty() || HasLineBreak(ident) || ident.find('=') != std::string::npos || key.front() == '[' ||
        key.front() == ';')
        throw EIniFileException("Invalid key name '" + ident + "'");
    if (HasLineBreak(value))
        throw EIniFileException("Invalid value for key '" + ident + "': line break");
    // Files are read back as UTF-8; other bytes would be taken for Windows-1252 and come back as
    // different letters.
    if (!IniText::IsValidUtf8(section) || !IniText::IsValidUtf8(ident) || !IniText::IsValidUtf8(value))
        throw EIniFileException("Invalid text for key '" + key + "' in section '" + section +
                                "': not valid UTF-8");
}

// The rename that replaces the file ignores the file's own permissions, so a file made read-only
// (or, for a non-owner, not writable) is refused here instead of being replaced. Root may write any
// file, so the permission bits are checked as well.
void CheckFileWritable(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0)
        return; // a new file: creating it shows whether the folder may be written
    // Both checks must pass: the mode bits catch a file with no write bit even for a user whom
    // access() would let write, and access() catches a file writable only by others.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(fileName.c_str(), W_OK) != 0)
        throw EIniFileException("No se pudo escribir " + fileName + ": el archivo es de solo lectura");
}

// "256 KiB", "64 MiB": the bound as the message shows it.
std::string SizeText(size_t bytes) {
    // Example: 262144 gives "256 KiB", 1048576 gives "1 MiB", and 1536, not a whole number of KiB,
    // gives "1536 bytes". MiB is tried first, so a whole number of MiB never shows as KiB.
    if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

EIniFileException UnreadableSettingsFile(const std::string& fileName, int error, size_t limit) {
    std::string cause;
    // Each errno the read is expected to report maps to a Spanish cause; any other value shows as
    // its number.
    switch (error) {
    case EFBIG:
        cause = "pasa de " + SizeText(limit);
        break;
    case EACCES:
    case EPERM:
        cause = "no tiene permiso de lectura";
        break;
    case EISDIR:
        cause = "es una carpeta";
        break;
    case EINVAL:
        cause = "no es un archivo";
        break;
    default:
        cause = "error de lectura " + std::to_string(error);
    }
    return EIniFileException("No se puede leer el archivo de configuración " + fileName + " (" + cause +
                             "); se deja como está");
}

std::string SettingsTextDamage(const std::string& text) {
    // The byte order mark is skipped so that a heading on the first line still starts with '[';
    // line numbers still start at 1.
    const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    bool inSection = false;
    int number = 0;
    for (size_t pos = start; pos < text.size();) {
        // Lines end at each '\n', and any text after the last one is a final line. A text ending
        // in '\n' has no empty line after it, so "[A]\nx=1\n" is two lines and no damage.
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        // The '\r' of a CRLF ending is dropped before the control check, so Windows line ends pass
        // while a '\r' elsewhere in the line is reported.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string where = "la línea " + std::to_string(number);
        for (const unsigned char c : line)
            if ((c < 0x20 && c != '\t') || c == 0x7F)
                return where + " tiene caracteres de control";
        const std::string t = TrimBlanks(line);
        if (t.empty() || t.front() == ';' || t.front() == '#')
            continue;
        // Unlike Parse, a heading must end in ']' here; "[A" has no '=' and is reported below.
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            inSection = true;
            continue;
        }
        const size_t eq = t.find('=');
        if (eq == std::string::npos || TrimBlanks(t.substr(0, eq)).empty())
            return where + " no es una sección, un valor ni un comentario";
        // Example: a text beginning "x=1" gives "la línea 1 es un valor fuera de toda sección",
        // since no heading has been seen yet.
        if (!inSection)
            return where + " es un valor fuera de toda sección";
    }
    return {};
}

EIniFileException DamagedSettingsFile(const std::string& fileName, const std::string& why) {
    return EIniFileException("El archivo de configuración " + fileName + " está dañado (" + why +
                             "); se deja como está");
}

TIniFile::TIniFile(std::string fileName, size_t readLimit)
    : m_fileName(std::move(fileName)), m_readLimit(readLimit) {}

TIniFile::FileStamp TIniFile::CurrentStamp() const {
    struct stat st {};
    FileStamp stamp;
    // A missing path and anything that is not a regular file both give the empty stamp, whose
    // Exists is false.
    if (::stat(m_fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.Exists = true;
    stamp.Size = uint64_t(st.st_size);
    // Nanosecond change time, so two writes in the same second still change the stamp; the inode
    // changes when a rename puts a new file in place, even if size and time match.
    stamp.ModifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.Inode = uint64_t(st.st_ino);
    return stamp;
}

void TIniFile::Refresh() const {
    const FileStamp stamp = CurrentStamp();
    // m_loaded stops the first call from trusting the default stamp, which equals that of a
    // missing file and would skip parsing.
    if (m_loaded && stamp == m_stamp)
        return;
    std::string bytes;
    FileStamp seen = stamp;
    if (stamp.Exists) {
        std::optional<std::string> read = ReadFileContents(m_fileName, m_readLimit);
        if (read)
            bytes = std::move(*read);
        else if (errno == ENOENT)
            seen = FileStamp{}; // removed meanwhile
        else                    // read as empty, the file would lose every line to the next write
            throw UnreadableSettingsFile(m_fileName, errno, m_readLimit);
    }
    // A throw above leaves the old lines and the old stamp, so the stamp still differs and the
    // next call tries the read again.
    Parse(bytes);
    m_stamp = seen;
    m_loaded = true;
}

void TIniFile::Parse(const std::string& raw) const {
    m_lines.clear();
    // m_bom and m_crlf record the file's form, so Save writes the same mark and line ends back; a
    // single "\r\n" anywhere makes every line of the rewrite end in CRLF.
    m_bom = raw.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const std::string text = m_bom ? raw.substr(3) : raw;
    m_crlf = text.find("\r\n") != std::string::npos;

    bool inSection = false;
    size_t pos = 0;
    // An empty text gives no lines, and a text ending in '\n' gives no empty last line.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string lineText = text.substr(pos, end - pos);
        pos = end + 1;
        if (!lineText.empty() && lineText.back() == '\r')
            lineText.pop_back();
        // A line made on Windows holds Windows-1252 bytes; every later write stores it as UTF-8.
        // Line by line, so one such line leaves the UTF-8 of the others as it is.
        if (!IniText::IsValidUtf8(lineText))
            lineText = IniText::Cp1252ToUtf8(lineText);

        Line line;
        line.Text = lineText;
        const std::string t = TrimBlanks(lineText);
        // Every line is kept with its text whatever its kind, so comments and unreadable lines are
        // written back in their places.
        if (t.empty() || t.front() == ';') {
            // blank line or comment
        } else if (t.front() == '[') {
            // A '[' line without ']' stays Other, and text after the ']' is ignored, so "[A] ;
            // note" is section A.
            const size_t close = t.find(']');
            if (close != std::string::npos) {
                line.Kind = LineKind::Section;
                line.Name = TrimBlanks(t.substr(1, close - 1));
                inSection = true;
            }
        } else if (inSection) {
            const size_t eq = t.find('=');
            if (eq != std::string::npos) {
                std::string name = TrimBlanks(t.substr(0, eq));
                if (!name.empty()) {
                    line.Kind = LineKind::Key;
                    line.Name = std::move(name);
                    line.Value = TrimBlanks(t.substr(eq + 1));
                }
            }
        }
        m_lines.push_back(std::move(line));
    }
}

void TIniFile::Save(std::vector<Line> lines) {
    // Every line, the last included, ends with the line break, so the written file always ends in
    // one.
    const std::string lineBreak = m_crlf ? "\r\n" : "\n";
    std::string out = m_bom ? "\xEF\xBB\xBF" : "";
    for (const Line& line : lines)
        out += line.Text + lineBreak;
    // Checked before any folder is made or file touched, so a read-only file throws with the
    // object unchanged.
    CheckFileWritable(m_fileName);

    const fs::path target(m_fileName);
    std::error_code ec;
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec); // a failure shows when the file opens

    // The old file stays whole until the new one is complete on disk.
    if (!ReplaceFileContents(m_fileName, out, std::nullopt, true))
        throw EIniFileException("No se pudo escribir " + m_fileName + ": " + SystemErrorCause(errno));
    // Only a write that reached the file changes what this object holds.
    m_lines = std::move(lines);
    // The stamp is taken from the file just written, so the next Refresh sees no change and does
    // not reparse this object's own write.
    m_stamp = CurrentStamp();
    m_loaded = true;
}

int TIniFile::FindSection(const std::string& section) const {
    // Trimmed like the stored names; the first match wins, so a later heading of the same name is
    // never returned.
    const std::string name = TrimBlanks(section);
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].Kind == LineKind::Section && AnsiSameText(m_lines[i].Name, name))
            return int(i);
    return -1;
}

int TIniFile::SectionEnd(int header) const {
    // Example: for lines [A], x=1, ;c, [B], header 0 gives 3; for the last section it gives the
    // number of lines.
    size_t i = size_t(header) + 1;
    while (i < m_lines.size() && m_lines[i].Kind != LineKind::Section)
        ++i;
    return int(i);
}

int TIniFile::FindKey(const std::string& section, const std::string& ident) const {
    // Only the first section of that name is searched, so keys under a repeated heading of it are
    // never found.
    const int header = FindSection(section);
    if (header < 0)
        return -1;
    const std::string name = TrimBlanks(ident);
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (m_lines[size_t(i)].Kind == LineKind::Key && AnsiSameText(m_lines[size_t(i)].Name, name))
            return i;
    return -1;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& def) const {
    Refresh();
    const int k = FindKey(section, ident);
    // The stored value is trimmed but still quoted; one pair of quotes is dropped only here.
    return k < 0 ? def : Unquote(m_lines[size_t(k)].Value);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) const {
    // The empty default from ReadString does not parse, so a missing key falls back to def just as
    // a value that is not a number does.
    return StrToIntDef(ReadString(section, ident, ""), def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    // Any integer but 0 reads as true; a value that is not a whole number, such as "true", gives
    // def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& ident, double def) const {
    double value = 0;
    return TryStrToFloat(ReadString(section, ident, ""), value) ? value : def;
}

TDateTime TIniFile::ReadDate(const std::string& section, const std::string& ident, TDateTime def) const {
    TDateTime value = 0;
    return TryStrToDate(ReadString(section, ident, ""), value) ? value : def;
}

TDateTime TIniFile::ReadDateTime(const std::string& section, const std::string& ident, TDateTime def) const {
    TDateTime value = 0;
    return TryStrToDateTime(ReadString(section, ident, ""), value) ? value : def;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    // Checked before Refresh, so a refused text throws without reading the file.
    CheckWritable(section, ident, value);
    Refresh();
    std::vector<Line> lines = m_lines;
    const int k = FindKey(section, ident);
    if (k >= 0) {
        Line& line = lines[size_t(k)];
        // An existing line is rebuilt from the stored name, so its spacing around '=' is lost
        // while its place in the file is kept; the value goes into Text as given and is trimmed
        // only in Value.
        line.Text = line.Name + "=" + value;
        line.Value = TrimBlanks(value);
        Save(std::move(lines));
        return;
    }

    Line key;
    key.Kind = LineKind::Key;
    key.Name = TrimBlanks(ident);
    key.Value = TrimBlanks(value);
    key.Text = key.Name + "=" + value;

    const int header = FindSection(section);
    if (header >= 0) {
        // After the section's last key, so that blank lines and comments before the next
        // section stay where they are.
        int at = header + 1;
        const int end = SectionEnd(header);
        // Example: for [A], x=1, blank, ;c, [B], at ends as 2, so the new key goes between x=1 and
        // the blank line.
        for (int i = header + 1; i < end; ++i)
            if (lines[size_t(i)].Kind == LineKind::Key)
                at = i + 1;
        lines.insert(lines.begin() + at, std::move(key));
    } else {
        // A blank line separates the new heading from a non-blank last line; an empty file gets
        // none.
        if (!lines.empty() && !TrimBlanks(lines.back().Text).empty())
            lines.push_back(Line{});
        Line head;
        head.Kind = LineKind::Section;
        head.Name = TrimBlanks(section);
        head.Text = "[" + head.Name + "]";
        lines.push_back(std::move(head));
        lines.push_back(std::move(key));
    }
    Save(std::move(lines));
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::WriteFloat(const std::string& section, const std::string& ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

void TIniFile::WriteDate(const std::string& section, const std::string& ident, TDateTime value) {
    WriteString(section, ident, DateToStr(value));
}

void TIniFile::ReadSection(const std::string& section, TStringList& strings) const {
    // Cleared before Refresh, so a read that throws leaves the list empty.
    strings.Clear();
    Refresh();
    const int header = FindSection(section);
    if (header < 0)
        return;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line& line = m_lines[size_t(i)];
        // A repeated key is never read; only its first line counts.
        if (line.Kind == LineKind::Key && FindKey(section, line.Name) == i)
            strings.Add(line.Name);
    }
}

void TIniFile::ReadSections(TStringList& strings) const {
    strings.Clear();
    Refresh();
    // Comparing with FindSection's answer keeps only the first heading of each name, so [A] and
    // [a] are listed once.
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].Kind == LineKind::Section && FindSection(m_lines[i].Name) == int(i))
            strings.Add(m_lines[i].Name);
}

void TIniFile::ReadSectionValues(const std::string& section, TStringList& strings) const {
    TStringList keys;
    ReadSection(section, keys);
    strings.Clear();
    for (int i = 0; i < keys.Count(); ++i) {
        // ReadSection refreshed the lines and FindKey matched every listed key there, so k is a
        // valid index.
        const int k = FindKey(section, keys[i]);
        strings.Add(keys[i] + "=" + Unquote(m_lines[size_t(k)].Value));
    }
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    Refresh();
    const int k = FindKey(section, ident);
    if (k < 0)
        return;
    std::vector<Line> lines = m_lines;
    // Only the first line of the key goes; a repeated key in the section then becomes the one that
    // is read.
    lines.erase(lines.begin() + k);
    Save(std::move(lines));
}

void TIniFile::EraseSection(const std::string& section) {
    Refresh();
    std::vector<Line> before = m_lines;
    bool erased = false;
    // The loop runs until FindSection finds no more headings of that name, removing each with its
    // lines. The edit is made on m_lines because FindSection and SectionEnd read them; the copy in
    // before is put back, so Save gets the edited lines and a failed write leaves the object as it
    // was.
    for (int header = FindSection(section); header >= 0; header = FindSection(section)) {
        m_lines.erase(m_lines.begin() + header, m_lines.begin() + SectionEnd(header));
        erased = true;
    }
    // With no heading of that name there is no write, and the file is left untouched.
    if (!erased)
        return;
    std::vector<Line> after = std::move(m_lines);
    m_lines = std::move(before);
    Save(std::move(after));
}

bool TIniFile::SectionExists(const std::string& section) const {
    TStringList keys;
    // Goes through ReadSection, so a heading with no keys counts as absent.
    ReadSection(section, keys);
    return keys.Count() > 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    Refresh();
    return FindKey(section, ident) >= 0;
}

void TIniFile::UpdateFile() {
    Refresh();
    // A missing file is not created, because there is nothing held to write.
    if (m_stamp.Exists)
        Save(m_lines);
}
