/*
 * Checks the INI reader and writer against real files. Section and key names match without regard
 * to case, and typed reads fall back to their default. Windows-1252 text is read and rewritten as
 * UTF-8, and a rewrite keeps order and lines it does not understand. A write either lands whole or
 * leaves file and object unchanged. Each test writes raw bytes into a private temporary folder,
 * drives a TIniFile, then reads the raw bytes back and compares them exactly. FullDisk,
 * MakeHugeFile, StateOf and PeakMemoryGrowth set up failures and measure what a call cost.
 */
#include "IniFiles.h"
#include "LegacyText.h"

#include "DateTime.h"
#include "FullDisk.h"
#include "HugeFile.h"
#include "PeakMemory.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder from mkdtemp, so no two runs share files, and TearDown removes it
// with everything left inside.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ini_test_XXXXXX").string();
        // mkdtemp overwrites the trailing XXXXXX in the buffer it is given, hence the mutable
        // string; a null result means no folder exists and the test stops.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    // Writes bytes with no newline translation. The stream is a temporary, so it is flushed and
    // closed before the path is returned and a TIniFile opens it.
    std::string WriteRaw(const std::string& name, const std::string& bytes) const {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Reads back every byte, CR included, so expected strings compare against exactly what was
    // written; a file that cannot be opened reads as empty.
    static std::string ReadRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Directory order is unspecified, which is fine because every comparison below expects a
    // single name.
    std::vector<std::string> FilesIn(const fs::path& dir) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path m_dir;
};

std::vector<std::string> ToVector(const TStringList& list) {
    return list.Items();
}

// One file for the lookup cases: a comment and a key before any section, blanks around names and
// values, quotes, lines with no name or no "=", numbers that do not parse, a padded section name,
// keys that differ only in case, and a section header repeated in another case.
const char* const kSettings = "; made by hand\n"
                              "stray=before any section\n"
                              "[Miniprinter]\n"
                              "  driver = 2\n"
                              "Port=  COM1  \t\n"
                              "quoted=\"  spaced  \"\n"
                              "single='x'\n"
                              "half=\"abc\n"
                              "empty=\n"
                              "a line without equals\n"
                              "=no name\n"
                              "hex=0x1F\n"
                              "bad=12abc\n"
                              "url=http://host/?a=b\n"
                              "[ Printer ]\n"
                              "always=1\n"
                              "never=0\n"
                              "[DONAT]\n"
                              "fautorizacion=15/3/2012\n"
                              "when=15/3/2012 10:30:00\n"
                              "rate=17.5\n"
                              "badrate=17,5\n"
                              "baddate=31/2/2012\n"
                              "Dup=first\n"
                              "dup=second\n"
                              "[donat]\n"
                              "later=hidden by the first section of the name\n";

TEST_F(IniFileTest, ReadStringLooksUpLikeTheWindowsProfile) {
    const TIniFile ini(WriteRaw("settings.ini", kSettings));
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Trimming takes tabs as well as spaces: "  COM1  \t" gives "COM1". Quotes are dropped only as
    // a matched pair around the whole value, so half keeps its opening quote.
    const Case cases[] = {
        {"Miniprinter", "driver", "2"},
        {"MINIPRINTER", "PORT", "COM1"},         // names ignore case, values are trimmed
        {"miniprinter", "quoted", "  spaced  "}, // enclosing quotes dropped, inside kept
        {"Miniprinter", "single", "x"},
        {"Miniprinter", "half", "\"abc"},           // an unmatched quote stays
        {"Miniprinter", "empty", ""},               // present but empty is not the default
        {"Miniprinter", "url", "http://host/?a=b"}, // value is everything after the first "="
        {"Printer", "always", "1"},                 // blanks inside the brackets ignored
        {"DONAT", "DUP", "first"},                  // the first of repeated keys wins
        {"DONAT", "later", "<def>"},                // a repeated section is never read
        {"Miniprinter", "a line without equals", "<def>"},
        {"Miniprinter", "", "<def>"},
        {"Miniprinter", "missing", "<def>"},
        {"Nowhere", "driver", "<def>"},
        {"", "stray", "<def>"}, // lines before the first section are no keys
    };
    // SCOPED_TRACE tags any failure with the section and key of the case that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.expected);
    }
}

TEST_F(IniFileTest, TypedReadsFallBackToTheDefaultOnBadText) {
    const TIniFile ini(WriteRaw("settings.ini", kSettings));
    struct IntCase {
        const char* section;
        const char* key;
        int expected;
    };
    // hex reads as 31, so a 0x prefix is accepted; "12abc" gives the default rather than 12, so
    // the whole text must be a number.
    const IntCase ints[] = {
        {"Miniprinter", "driver", 2}, {"Miniprinter", "hex", 31},     {"Miniprinter", "bad", -7},
        {"Miniprinter", "empty", -7}, {"Miniprinter", "missing", -7}, {"Printer", "always", 1},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadInteger(c.section, c.key, -7), c.expected);
    }

    struct BoolCase {
        const char* key;
        bool def;
        bool expected;
    };
    const BoolCase bools[] = {
        {"always", false, true},
        {"never", true, false},
        {"missing", true, true},
        {"missing", false, false},
    };
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadBool("Printer", c.key, c.def), c.expected);
    }
    // Any number but 0 is true; text that is no number gives the default.
    EXPECT_TRUE(ini.ReadBool("Miniprinter", "driver", false));
    // bad is no number, so ReadBool returns whatever default it is given, true or false.
    EXPECT_FALSE(ini.ReadBool("Miniprinter", "bad", false));
    EXPECT_TRUE(ini.ReadBool("Miniprinter", "bad", true));

    EXPECT_DOUBLE_EQ(ini.ReadFloat("DONAT", "rate", 1.0), 17.5);
    // A comma as decimal separator is not accepted, so "17,5" gives the default.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("DONAT", "badrate", 1.0), 1.0);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("DONAT", "missing", 1.0), 1.0);

    // A fallback far from any value in the file, so a bad parse cannot pass by matching it.
    const TDateTime fallback = EncodeDate(1800, 1, 1);
    EXPECT_DOUBLE_EQ(ini.ReadDate("DONAT", "fautorizacion", fallback), EncodeDate(2012, 3, 15));
    // 31 February does not exist, so the text is refused rather than rolled over into March.
    EXPECT_DOUBLE_EQ(ini.ReadDate("DONAT", "baddate", fallback), fallback);
    EXPECT_DOUBLE_EQ(ini.ReadDate("DONAT", "rate", fallback), fallback);
    // Dates are day/month/year, so 15/3/2012 is 15 March; the time part is added to the date as a
    // fraction of a day.
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("DONAT", "when", fallback),
                     EncodeDate(2012, 3, 15) + EncodeTime(10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("DONAT", "missing", fallback), fallback);
}

// A missing file reads as empty; none of these calls, removals and UpdateFile included, may create
// it.
TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsNotCreatedByReading) {
    const std::string path = PathOf("absent.ini");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("RegimenFiscal", "AAA010101AAA", "none"), "none");
    EXPECT_EQ(ini.ReadInteger("Miniprinter", "driver", 1), 1);
    EXPECT_FALSE(ini.SectionExists("RegimenFiscal"));
    EXPECT_FALSE(ini.ValueExists("RegimenFiscal", "AAA010101AAA"));
    TStringList list;
    list.Add("left over");
    // ReadSections clears the list it fills, so the left-over entry must be gone even though no
    // section is found.
    ini.ReadSections(list);
    EXPECT_EQ(list.Count(), 0);
    ini.DeleteKey("RegimenFiscal", "AAA010101AAA");
    ini.EraseSection("RegimenFiscal");
    ini.UpdateFile();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(IniFileTest, WindowsFileIsReadAsCp1252AndRewrittenAsUtf8) {
    // "PEQUEÑO", "Señal" and the euro sign as a Windows editor saves them, with CRLF lines.
    const std::string path = WriteRaw("RegimenFiscal.ini", "[RegimenFiscal]\r\n"
                                                           "ABC&010101XY1=PEQUE\xD1O CONTRIBUYENTE\r\n"
                                                           "[Se\xF1"
                                                           "al]\r\n"
                                                           "Pa\xF1o=\x80 5\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("RegimenFiscal", "abc&010101xy1", ""), "PEQUEÑO CONTRIBUYENTE");
    EXPECT_EQ(ini.ReadString("SEÑAL", "PAÑO", ""), "€ 5"); // Spanish letters fold too

    // The first write rewrites the whole file: the Windows bytes come out as UTF-8 and the CRLF
    // line ends are kept.
    ini.WriteString("RegimenFiscal", "DEF010101XY1", "INTERESES");
    const std::string bytes = ReadRaw(path);
    EXPECT_TRUE(IniText::IsValidUtf8(bytes));
    EXPECT_EQ(bytes, "[RegimenFiscal]\r\n"
                     "ABC&010101XY1=PEQUEÑO CONTRIBUYENTE\r\n"
                     "DEF010101XY1=INTERESES\r\n"
                     "[Señal]\r\n"
                     "Paño=€ 5\r\n");
    // A fresh object reads the rewritten UTF-8 file and still folds the case of ñ in both names.
    EXPECT_EQ(TIniFile(path).ReadString("señal", "paño", ""), "€ 5");
}

// Only the Ciudad line is not valid UTF-8, so decoding is decided line by line; decoding the whole
// file as Windows-1252 would garble the two lines that are already UTF-8.
TEST_F(IniFileTest, OneWindowsLineLeavesTheUtf8OfTheOtherLinesAlone) {
    const std::string path = WriteRaw("empresa.ini", "[Empresa]\n"
                                                     "Nombre=CAF\xC3\x89 DEL CENTRO\n"
                                                     "Ciudad=M\xC9RIDA\n"
                                                     "Estado=YUCAT\xC3\x81N\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Empresa", "Nombre", ""), "CAFÉ DEL CENTRO");
    EXPECT_EQ(ini.ReadString("Empresa", "Ciudad", ""), "MÉRIDA");
    EXPECT_EQ(ini.ReadString("Empresa", "Estado", ""), "YUCATÁN");
    ini.WriteString("Empresa", "Telefono", "999");
    EXPECT_EQ(ReadRaw(path),
              "[Empresa]\nNombre=CAFÉ DEL CENTRO\nCiudad=MÉRIDA\nEstado=YUCATÁN\nTelefono=999\n");
}

TEST_F(IniFileTest, ByteOrderMarkDoesNotHideTheFirstSection) {
    // As Notepad saves UTF-8: the mark before the first section header.
    const std::string path = WriteRaw("bom.ini", "\xEF\xBB\xBF[Printer]\nalways=1\n");
    TIniFile ini(path);
    EXPECT_TRUE(ini.ReadBool("Printer", "always", false));
    ini.WriteInteger("Printer", "driver", 2);
    // The mark is written back at the front, and the new key goes after the section's last key.
    EXPECT_EQ(ReadRaw(path), "\xEF\xBB\xBF[Printer]\nalways=1\ndriver=2\n");
}

// All 128 high bytes are decoded, so no byte may be dropped or turn the output into invalid UTF-8.
TEST_F(IniFileTest, Cp1252DecodingKeepsEveryByte) {
    std::string all;
    for (int b = 0x80; b <= 0xFF; ++b)
        all += char(b);
    const std::string utf8 = IniText::Cp1252ToUtf8(all);
    EXPECT_TRUE(IniText::IsValidUtf8(utf8));
    EXPECT_EQ(utf8.substr(0, 3), "€");
    EXPECT_NE(utf8.find("\xC2\x81"), std::string::npos); // unassigned 0x81 keeps its value
    EXPECT_EQ(utf8.substr(utf8.size() - 2), "ÿ");

    const struct {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"a\xC3\xB1o", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"a\xF1o", false},
        {"\xC3", false},
        {"\xC0\xAF", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xE2\x82", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(IniText::IsValidUtf8(c.bytes), c.valid);
    }
}

// The expected text shows where each change lands. The replaced y stays in place. z goes right
// after y, before the unknown line and the blank. C is appended after a blank line, and A keeps
// its header and blank line though its only key is gone.
TEST_F(IniFileTest, RewriteKeepsOrderCommentsAndUnknownLines) {
    const std::string path = WriteRaw("order.ini", "; top comment\n"
                                                   "stray line\n"
                                                   "[B]\n"
                                                   "x=1\n"
                                                   "; about y\n"
                                                   "y=2\n"
                                                   "garbage without equals\n"
                                                   "\n"
                                                   "[A]\n"
                                                   "k=v\n");
    TIniFile ini(path);
    ini.WriteString("b", "Y", "3"); // replaces in place, keeping the stored name
    ini.WriteString("B", "z", "4"); // after the section's last key
    ini.WriteString("C", "n", "5"); // new section at the end
    ini.DeleteKey("a", "K");
    EXPECT_EQ(ReadRaw(path), "; top comment\n"
                             "stray line\n"
                             "[B]\n"
                             "x=1\n"
                             "; about y\n"
                             "y=3\n"
                             "z=4\n"
                             "garbage without equals\n"
                             "\n"
                             "[A]\n"
                             "\n"
                             "[C]\n"
                             "n=5\n");

    TStringList list;
    ini.ReadSections(list);
    // Sections come back in file order, with names as stored rather than as asked.
    EXPECT_EQ(ToVector(list), (std::vector<std::string>{"B", "A", "C"}));
    ini.ReadSection("b", list);
    EXPECT_EQ(ToVector(list), (std::vector<std::string>{"x", "y", "z"}));
    // ReadSectionValues gives name=value lines, which is what lets Values look a key up by name
    // without regard to case.
    ini.ReadSectionValues("B", list);
    EXPECT_EQ(ToVector(list), (std::vector<std::string>{"x=1", "y=3", "z=4"}));
    EXPECT_EQ(list.Values("Y"), "3");

    EXPECT_TRUE(ini.SectionExists("c"));
    EXPECT_FALSE(ini.SectionExists("A")); // a section without keys does not count
    EXPECT_TRUE(ini.ValueExists("B", "Z"));
    EXPECT_FALSE(ini.ValueExists("B", "garbage without equals"));

    // Erasing B removes everything from its header up to the next header, the comment, unknown
    // line and blank included; the lines before any section stay.
    ini.EraseSection("b");
    EXPECT_EQ(ReadRaw(path), "; top comment\n"
                             "stray line\n"
                             "[A]\n"
                             "\n"
                             "[C]\n"
                             "n=5\n");
}

// Sections are appended in the order they are first written, each after a blank line. Booleans are
// written as 1 and 0, and floats with a point. Dates are written day/month/year without leading
// zeros, so 5 March 2012 gives 5/3/2012.
TEST_F(IniFileTest, WritesCreateTheFolderAndUseTheProgramFormats) {
    const fs::path folder = m_dir / "db" / "nested";
    const std::string path = (folder / "AAA010101AAACONFIGADVANCE.ini").string();
    TIniFile ini(path);
    ini.WriteBool("DONAT", "donataria", true);
    ini.WriteBool("VIEWCONFIG", "precision", false);
    ini.WriteInteger("Miniprinter", "driver", -5);
    ini.WriteFloat("Divisas", "VentaUSD", 13.25);
    ini.WriteDate("DONAT", "fautorizacion", EncodeDate(2012, 3, 5));
    ini.WriteString("VIEWCONFIG", "sufijo", "MXN");
    EXPECT_EQ(ReadRaw(path), "[DONAT]\n"
                             "donataria=1\n"
                             "fautorizacion=5/3/2012\n"
                             "\n"
                             "[VIEWCONFIG]\n"
                             "precision=0\n"
                             "sufijo=MXN\n"
                             "\n"
                             "[Miniprinter]\n"
                             "driver=-5\n"
                             "\n"
                             "[Divisas]\n"
                             "VentaUSD=13.25\n");
    // Nothing but the file is left behind: the temporary copy was renamed into place.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"AAA010101AAACONFIGADVANCE.ini"}));

    // A fresh object reads each value back in its own type, with names in another case.
    const TIniFile again(path);
    EXPECT_TRUE(again.ReadBool("donat", "DONATARIA", false));
    EXPECT_DOUBLE_EQ(again.ReadFloat("divisas", "ventausd", 0), 13.25);
    EXPECT_DOUBLE_EQ(again.ReadDate("DONAT", "fautorizacion", 0), EncodeDate(2012, 3, 5));
}

// No file yet, so first sees the default. first must then see what second wrote without being made
// again.
TEST_F(IniFileTest, ReadsSeeWhatAnotherObjectWrote) {
    const std::string path = PathOf("printers.ini");
    TIniFile first(path);
    EXPECT_EQ(first.ReadString("Miniprinter", "port", "LPT1"), "LPT1");
    TIniFile second(path);
    second.WriteString("Miniprinter", "port", "COM2");
    EXPECT_EQ(first.ReadString("Miniprinter", "port", "LPT1"), "COM2");
    // A write through the first object keeps what the second one wrote.
    first.WriteInteger("Miniprinter", "alto", 210);
    EXPECT_EQ(second.ReadString("Miniprinter", "port", ""), "COM2");
    EXPECT_EQ(second.ReadInteger("Miniprinter", "alto", 0), 210);
}

// Each case would let one write change the file's shape. A newline or CR in a value starts a new
// line, here a forged section. "=" in a key splits it, and an empty key or one starting with ";"
// would not read back as a key. "]" or a newline in a name breaks the section header.
TEST_F(IniFileTest, TextThatWouldChangeTheFileLayoutIsRefused) {
    const std::string path = WriteRaw("regime.ini", "[RegimenFiscal]\nAAA=X\n");
    TIniFile ini(path);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"RegimenFiscal", "AAA", "X\n[Other]\nkey=injected"},
        {"RegimenFiscal", "AAA", "X\rY"},
        {"RegimenFiscal", "A=B", "X"},
        {"RegimenFiscal", "", "X"},
        {"RegimenFiscal", ";AAA", "X"},
        {"Regimen]Fiscal", "AAA", "X"},
        {"Regimen\nFiscal", "AAA", "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "/" + c.value);
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileException);
    }
    // Every refusal leaves the file byte for byte as it was.
    EXPECT_EQ(ReadRaw(path), "[RegimenFiscal]\nAAA=X\n");
}

TEST_F(IniFileTest, FailedWriteRaisesAndLeavesNoFile) {
    // The "folder" is a plain file, so neither the folder nor the file can be made.
    WriteRaw("blocker", "not a folder");
    // blocker is a plain file, so making the folder blocker fails before any file can be written.
    TIniFile ini(PathOf("blocker/settings.ini"));
    EXPECT_THROW(ini.WriteString("S", "k", "v"), EIniFileException);
    // Only blocker is left: no folder, no file and no temporary copy next to it.
    EXPECT_EQ(FilesIn(m_dir), (std::vector<std::string>{"blocker"}));
}

// The same write fails in three ways: a value that is not UTF-8, a file without write permission,
// and a disk with no space left.
TEST_F(IniFileTest, AWriteThatFailsLeavesTheFileAndTheObjectAsTheyWere) {
    const std::string before = "[Empresa]\nNombre=CAFÉ DEL CENTRO\nCiudad=MÉRIDA\n";
    enum class Block { BadUtf8, ReadOnly, DiskFull };
    const struct {
        const char* name;
        Block block;
        std::string value;
    } cases[] = {
        {"text that is not UTF-8", Block::BadUtf8, "CANC\xDAN"},
        {"read-only file", Block::ReadOnly, "CANCÚN"},
        {"full disk", Block::DiskFull, "CANCÚN, QUINTANA ROO, MÉXICO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = m_dir / c.name;
        fs::create_directories(folder);
        std::optional<FullDisk> disk;
        if (c.block == Block::DiskFull)
            disk.emplace(folder / "disk");
        // For the full disk the file sits under the disk folder that FullDisk sets up, so Fill can
        // use up its space.
        const fs::path path = (disk ? folder / "disk" : folder) / "empresa.ini";
        // WriteRaw takes a name relative to the test folder, hence fs::relative.
        WriteRaw(fs::relative(path, m_dir).string(), before);
        TIniFile ini(path.string());
        ASSERT_EQ(ini.ReadString("Empresa", "Ciudad", ""), "MÉRIDA");
        // The inode tells a rewrite in place apart from a replacement by rename.
        struct stat old {};
        ASSERT_EQ(::stat(path.c_str(), &old), 0);

        if (c.block == Block::ReadOnly)
            fs::permissions(path, fs::perms(0444));
        if (disk) {
            // Records in the test output which way the disk was filled, since the checks must pass
            // either way.
            RecordProperty("full_disk", disk->Mounted() ? "tmpfs" : "file-size limit");
            disk->Fill(path);
        }
        EXPECT_THROW(ini.WriteString("Empresa", "Ciudad", c.value), EIniFileException);
        // The space is given back before the checks so the later write can succeed.
        if (disk)
            disk->Free();

        EXPECT_EQ(ReadRaw(path.string()), before);
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, old.st_ino) << "the file was replaced";
        EXPECT_EQ(ini.ReadString("Empresa", "Ciudad", ""), "MÉRIDA");
        EXPECT_EQ(FilesIn(path.parent_path()), (std::vector<std::string>{"empresa.ini"}));

        // The next write that succeeds does not carry the refused value with it.
        fs::permissions(path, fs::perms(0644));
        ini.WriteString("Empresa", "Telefono", "999");
        // The new file is before plus one line, so Ciudad is still MÉRIDA: the refused value did
        // not stay in the object.
        EXPECT_EQ(ReadRaw(path.string()), before + "Telefono=999\n");
    }
}

// A file that cannot be read whole is never taken for an empty one: read as empty, the next write
// would keep only its own line (a 99 MB RegimenFiscal.ini became 65 bytes). Every read and write
// names the file and the file stays as it was, and reading it costs no memory.
TEST_F(IniFileTest, AFileThatCannotBeReadWholeIsReportedAndNeverWrittenOver) {
    // head is 16 + 24 = 40 bytes, small enough for every limit once the file is cut back to it.
    const std::string head = "[RegimenFiscal]\nAAA010101AAA=DIVIDENDOS\n";
    const struct {
        const char* name;
        size_t limit;
        std::function<void(const std::string&)> make;
        const char* cause;
    } cases[] = {
        {"70 MB, over the reader's limit", kFileContentsLimit,
         [&](const std::string& path) { MakeHugeFile(path, head, 70u << 20); }, "pasa de 64 MiB"},
        {"a short file over its bound", 1024,
         [&](const std::string& path) {
             std::string text = head;
             // Each line is 32 bytes, so 40 + 100 × 32 = 3240 bytes, over the 1024-byte limit this
             // case passes.
             for (int i = 0; i < 100; ++i)
                 text += "BBB0101" + std::to_string(10000 + i) + "=SUELDOS Y SALARIOS\n";
             std::ofstream(path, std::ios::binary) << text;
         },
         "pasa de 1 KiB"},
        {"no read permission", kFileContentsLimit,
         [&](const std::string& path) {
             std::ofstream(path, std::ios::binary) << head;
             fs::permissions(path, fs::perms::none);
         },
         "no tiene permiso de lectura"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = m_dir / c.name;
        fs::create_directories(folder);
        const std::string path = (folder / "RegimenFiscal.ini").string();
        c.make(path);
        // Root reads files regardless of their permission bits, so this case cannot fail there and
        // is skipped.
        if (std::string(c.cause) == "no tiene permiso de lectura" && ::geteuid() == 0) {
            fs::permissions(path, fs::perms(0644)); // root reads any file
            continue;
        }
        const FileState before = StateOf(path);
        // The second argument is the size limit, in bytes, that this object reads up to.
        TIniFile ini(path, c.limit);

        // Every use, read or write, must raise the same message naming the path and the cause, and
        // none may go on as if the file were empty.
        const std::vector<std::pair<const char*, std::function<void()>>> uses = {
            {"ReadString", [&] { ini.ReadString("RegimenFiscal", "AAA010101AAA", ""); }},
            {"ValueExists", [&] { ini.ValueExists("RegimenFiscal", "AAA010101AAA"); }},
            {"ReadSections",
             [&] {
                 TStringList l;
                 ini.ReadSections(l);
             }},
            {"WriteString", [&] { ini.WriteString("RegimenFiscal", "CCC010101CCC", "DIVIDENDOS"); }},
            {"DeleteKey", [&] { ini.DeleteKey("RegimenFiscal", "AAA010101AAA"); }},
            {"EraseSection", [&] { ini.EraseSection("RegimenFiscal"); }},
            {"UpdateFile", [&] { ini.UpdateFile(); }},
        };
        for (const auto& [use, run] : uses) {
            SCOPED_TRACE(use);
            std::string message;
            // When peak memory can be measured, growth must stay under 8 << 20, which is 8 MiB,
            // far below the 70 MiB file. When it cannot be measured, only the message is checked.
            const std::optional<int64_t> growth = PeakMemoryGrowth([&] {
                try {
                    run();
                } catch (const EIniFileException& e) {
                    message = e.what();
                }
            });
            EXPECT_EQ(message, "No se puede leer el archivo de configuración " + path + " (" + c.cause +
                                   "); se deja como está");
            if (growth) {
                EXPECT_LT(*growth, int64_t(8) << 20);
            }
        }
        // The file's state matches the snapshot taken before any use, and no temporary copy is
        // left beside it.
        EXPECT_EQ(StateOf(path), before);
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"RegimenFiscal.ini"});

        // Once it can be read, the same object reads and writes it again.
        fs::permissions(path, fs::perms(0644));
        // Cutting the file back to head, 40 bytes, brings it under both limits; permissions are
        // restored first so the same object can read it again.
        ASSERT_EQ(::truncate(path.c_str(), off_t(head.size())), 0);
        EXPECT_EQ(ini.ReadString("RegimenFiscal", "AAA010101AAA", ""), "DIVIDENDOS");
        ini.WriteString("RegimenFiscal", "CCC010101CCC", "ARRENDAMIENTO");
        // The write appends after the only key, so the file holds exactly the head and the new
        // line.
        EXPECT_EQ(ReadRaw(path), head + "CCC010101CCC=ARRENDAMIENTO\n");
    }
}

} // namespace
