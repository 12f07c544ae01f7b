#include "StampSettings.h"

#include "Exceptions.h"
#include "FileAccess.h"
#include "FileContents.h"
#include "Format.h"
#include "IniFiles.h"
#include "SecretStore.h"
#include "StringList.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace stamping {

namespace {

// The settings file cannot be written: named with the cause in the program's words.
[[noreturn]] void Unwritable(const std::string& path, int error) {
    std::string why = ReadWriteProblem(path);
    if (why.empty())
        why = SystemErrorCause(error);
    throw Exception("No se puede escribir " + path + ": " + why);
}

void Write(TIniFile& ini, const std::string& section, const std::string& key, const std::string& value) {
    try {
        ini.WriteString(section, key, value);
    } catch (const EIniFileException&) {
        Unwritable(ini.FileName(), errno);
    }
}

// A whole count, or nothing.
std::optional<long long> Count(const std::string& value) {
    char* end = nullptr;
    const long long n = std::strtoll(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0')
        return std::nullopt;
    return n;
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
    // The defaults go in one key at a time: requests of this process that meet a new file read and
    // complete it one after the other, never from each other's half-made file.
    static std::mutex settingsGuard;
    const std::lock_guard<std::mutex> lock(settingsGuard);
    const std::string path = folder + "/" + kSettingsFileName;
    const std::optional<std::string> existing = ReadFileContents(path);
    // Only a missing file is made anew: one that cannot be read would lose its series to the
    // defaults written over it.
    if (!existing && errno != ENOENT)
        throw UnreadableSettingsFile(path, errno, kFileContentsLimit);
    if (existing)
        if (const std::string why = SettingsTextDamage(*existing); !why.empty())
            throw DamagedSettingsFile(path, why);
    // Private from the start: it holds the account's sealed word.
    if (!existing && !ReplaceFileContents(path, "[Series]\nA=100\n", 0600))
        Unwritable(path, errno);

    // Read as the program reads it (IniFiles.h), so that both send and expect one account.
    TIniFile ini(path);
    const SecretStore store(folder + "/" + kKeyFileName);
    StampSettings settings;

    if (ini.ValueExists("Cuenta", "Usuario")) {
        settings.accountId = ini.ReadString("Cuenta", "Usuario", "");
    } else {
        settings.accountId = kDefaultAccountId;
        Write(ini, "Cuenta", "Usuario", settings.accountId);
    }

    const std::optional<std::string> word = ini.ValueExists("Cuenta", "Palabra")
                                                ? std::optional(ini.ReadString("Cuenta", "Palabra", ""))
                                                : std::nullopt;
    if (word && SecretStore::IsSealed(*word)) {
        settings.accountWord = store.Open(*word, kAccountWordContext);
    } else {
        settings.accountWord = word ? *word : std::string(kDefaultAccountWord);
        Write(ini, "Cuenta", "Palabra", store.Seal(settings.accountWord, kAccountWordContext));
    }

    TStringList series;
    ini.ReadSection("Series", series);
    for (int i = 0; i < series.Count(); ++i) {
        const std::string& name = series[i];
        const std::optional<long long> start = Count(ini.ReadString("Series", name, ""));
        if (!start || *start < 0)
            continue; // a value that is not a count leaves the series unknown
        settings.seriesStart[AnsiSameText(name, kNoSerieKey) ? std::string() : name] = *start;
    }

    if (ini.ValueExists("Prueba", kOtherSeriesKey)) {
        // A value that is not a count gives no series stamps of its own.
        const std::optional<long long> start = Count(ini.ReadString("Prueba", kOtherSeriesKey, ""));
        settings.otherSeriesStart = start && *start > 0 ? *start : 0;
    } else {
        settings.otherSeriesStart = kDefaultOtherSeriesStart;
        Write(ini, "Prueba", kOtherSeriesKey, std::to_string(kDefaultOtherSeriesStart));
    }

    settings.clock = ini.ReadString("Prueba", "Reloj", "");
    return settings;
}

} // namespace stamping
