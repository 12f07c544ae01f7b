#include "StampSettings.h"

#include "Exceptions.h"
#include "FileContents.h"
#include "IniFiles.h"
#include "SecretStore.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace stamping {

namespace {

// The sealed word is bound to its setting, so a value pasted into another setting does not open.
constexpr const char* kWordContext = "TimbradoZLQ/Cuenta/Palabra";

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

bool StartsWithBom(const std::string& text) {
    return text.compare(0, 3, kUtf8Bom) == 0;
}

// The file's lines without their line breaks.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool SectionOf(const std::string& line, std::string& name) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return false;
    name = Trim(t.substr(1, t.size() - 2));
    return true;
}

bool KeyValue(const std::string& line, std::string& key, std::string& value) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#')
        return false;
    const size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return !key.empty();
}

// The file's lines, kept as they are so that rewriting one value leaves the rest untouched.
class IniLines {
public:
    // A byte order mark (an editor of Windows puts one) is kept in front of the first line.
    explicit IniLines(const std::string& text)
        : m_bom(StartsWithBom(text) ? kUtf8Bom : ""), m_lines(LinesOf(text.substr(m_bom.size()))) {}

    std::optional<std::string> Read(const std::string& section, const std::string& key) const {
        std::string current;
        for (const auto& line : m_lines) {
            std::string name, value;
            if (SectionOf(line, name))
                current = name;
            else if (SameName(current, section) && KeyValue(line, name, value) && SameName(name, key))
                return value;
        }
        return std::nullopt;
    }

    std::vector<std::pair<std::string, std::string>> Section(const std::string& section) const {
        std::vector<std::pair<std::string, std::string>> out;
        std::string current;
        for (const auto& line : m_lines) {
            std::string name, value;
            if (SectionOf(line, name))
                current = name;
            else if (SameName(current, section) && KeyValue(line, name, value))
                out.emplace_back(name, value);
        }
        return out;
    }

    void Write(const std::string& section, const std::string& key, const std::string& value) {
        std::string current;
        std::optional<size_t> sectionEnd;
        for (size_t i = 0; i < m_lines.size(); ++i) {
            std::string name, old;
            if (SectionOf(m_lines[i], name)) {
                current = name;
                if (SameName(current, section))
                    sectionEnd = i + 1;
            } else if (SameName(current, section)) {
                if (KeyValue(m_lines[i], name, old) && SameName(name, key)) {
                    m_lines[i] = name + "=" + value;
                    return;
                }
                if (!Trim(m_lines[i]).empty())
                    sectionEnd = i + 1;
            }
        }
        if (sectionEnd) {
            m_lines.insert(m_lines.begin() + static_cast<long>(*sectionEnd), key + "=" + value);
        } else {
            m_lines.push_back("[" + section + "]");
            m_lines.push_back(key + "=" + value);
        }
    }

    std::string Text() const {
        std::string out = m_bom;
        for (const auto& line : m_lines)
            out += line + "\n";
        return out;
    }

private:
    std::string m_bom;
    std::vector<std::string> m_lines;
};

// Through a temporary file in the same folder, so a reader never sees half a settings file.
void WriteSettingsFile(const std::string& path, const std::string& bytes) {
    if (!ReplaceFileContents(path, bytes, 0600))
        throw Exception("No se puede escribir " + path);
}

} // namespace

std::string SerieKey(const std::string& serie) {
    std::string key = serie;
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return key;
}

std::optional<long long> StampSettings::StartFor(const std::string& serie) const {
    const std::string key = SerieKey(serie);
    for (const auto& [name, start] : seriesStart)
        if (SerieKey(name) == key)
            return start;
    if (otherSeriesStart > 0)
        return otherSeriesStart;
    return std::nullopt;
}

StampSettings LoadStampSettings(const std::string& folder) {
    const std::string path = folder + "/" + kSettingsFileName;
    const std::optional<std::string> existing = ReadFileContents(path);
    // Only a missing file is made anew: one that cannot be read would lose its series to the
    // defaults written over it.
    if (!existing && errno != ENOENT)
        throw UnreadableSettingsFile(path, errno, kFileContentsLimit);
    if (existing)
        if (const std::string why = SettingsTextDamage(*existing); !why.empty())
            throw DamagedSettingsFile(path, why);
    IniLines ini(existing.value_or(""));
    bool changed = !existing.has_value();
    if (!existing)
        ini.Write("Series", "A", "100");

    const SecretStore store(folder + "/" + kKeyFileName);
    StampSettings settings;

    if (auto id = ini.Read("Cuenta", "Usuario")) {
        settings.accountId = *id;
    } else {
        settings.accountId = kDefaultAccountId;
        ini.Write("Cuenta", "Usuario", settings.accountId);
        changed = true;
    }

    const std::optional<std::string> word = ini.Read("Cuenta", "Palabra");
    if (word && SecretStore::IsSealed(*word)) {
        settings.accountWord = store.Open(*word, kWordContext);
    } else {
        settings.accountWord = word ? *word : std::string(kDefaultAccountWord);
        ini.Write("Cuenta", "Palabra", store.Seal(settings.accountWord, kWordContext));
        changed = true;
    }

    for (const auto& [name, value] : ini.Section("Series")) {
        char* end = nullptr;
        const long long start = std::strtoll(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || start < 0)
            continue; // a value that is not a count leaves the series unknown
        settings.seriesStart[SameName(name, kNoSerieKey) ? std::string() : name] = start;
    }

    const std::optional<std::string> other = ini.Read("Prueba", kOtherSeriesKey);
    if (other) {
        char* end = nullptr;
        const long long start = std::strtoll(other->c_str(), &end, 10);
        // A value that is not a count gives no series stamps of its own.
        settings.otherSeriesStart = !other->empty() && *end == '\0' && start > 0 ? start : 0;
    } else {
        settings.otherSeriesStart = kDefaultOtherSeriesStart;
        ini.Write("Prueba", kOtherSeriesKey, std::to_string(kDefaultOtherSeriesStart));
        changed = true;
    }

    settings.clock = ini.Read("Prueba", "Reloj").value_or("");

    if (changed)
        WriteSettingsFile(path, ini.Text());
    return settings;
}

} // namespace stamping
