#pragma once
// Settings of the stamping service, in "TimbradoZLQ.ini" beside the library:
//
//   [Cuenta]
//   Usuario=KRT741122HX5        the stamping account's id
//   Palabra=v1:...              the account's word, sealed with the installation's key
//   [Series]
//   A=100                       stamps a series starts with, for every issuer
//   SinSerie=100                the same for documents without a series
//   [Prueba]
//   TimbresPorSerie=100         stamps every other series starts with, the first time it is asked
//                               for (a series named in [Series] takes its own count); 0: none
//   Reloj=2026-12-13T10:15:00   the service's clock (local time) for tests; absent: the system's
//
// The file is read as every settings file of the program (IniFiles.h), and the program reads the
// account from it the same way: a line written in Windows-1252 ("contraseña" in Latin-1) is that
// text, one pair of quotes around a value is dropped, a byte order mark and CRLF line breaks are
// taken as they come. So the account the program sends is the one the service expects.
//
// A missing account setting takes the program's built-in value ("KRT741122HX5", "patovelum") and is
// written back, the word sealed; a word typed in the clear is sealed on first read. A missing
// TimbresPorSerie is written back as 100. A missing file is created with those defaults and one
// series "A". The installation's key is
// "TimbradoZLQ.key" beside the library (mode 0600); without it the sealed word cannot be read.
//
// A file whose lines do not all read as above (blank lines, comments beginning ";" or "#", section
// headings, and settings under a heading; no control characters) is damaged: half a heading run
// into other bytes would hide the account, and its defaults written back would shadow it. Such a
// file is neither read nor written: every reader refuses it, naming it and the first line that
// does not read (SettingsTextDamage, DamagedSettingsFile).

#include <map>
#include <optional>
#include <string>

namespace stamping {

// The one key of a series for the settings and the ledger alike: its name with ASCII letters in
// upper case, so "a" and "A" are one series with one balance.
std::string SerieKey(const std::string& serie);

struct StampSettings {
    std::string accountId;
    std::string accountWord;
    // Series name ("" for documents without a series) -> stamps it starts with; a name matches
    // every series of the same key.
    std::map<std::string, long long> seriesStart;
    // Stamps of a series that [Series] does not name.
    long long otherSeriesStart = 0;
    // The clock setting as written (yyyy-mm-ddThh:nn:ss, local time); empty: the system's clock.
    std::string clock;

    // The series' own count, else the count of every other series; nothing when that is 0.
    std::optional<long long> StartFor(const std::string& serie) const;
};

inline constexpr const char* kSettingsFileName = "TimbradoZLQ.ini";
inline constexpr const char* kKeyFileName = "TimbradoZLQ.key";
// The sealed word is bound to its setting, so a value pasted into another setting does not open.
inline constexpr const char* kAccountWordContext = "TimbradoZLQ/Cuenta/Palabra";
inline constexpr const char* kDefaultAccountId = "KRT741122HX5";
inline constexpr const char* kDefaultAccountWord = "patovelum";
inline constexpr const char* kNoSerieKey = "SinSerie";
inline constexpr const char* kOtherSeriesKey = "TimbresPorSerie";
inline constexpr long long kDefaultOtherSeriesStart = 100;

// Reads the settings of the library folder, completing and rewriting the file as above. Throws
// Exception (or ECryptoError) when the file or the key cannot be read or written, and
// EIniFileException when the file is damaged.
StampSettings LoadStampSettings(const std::string& folder);

} // namespace stamping
