#pragma once
// printers.ini of the program folder: the till-ticket printer of this machine, shared by every
// company. The editors and the bridges read it when their windows are created; the mini-printer
// window writes it.
//
//   [Miniprinter] driver        1 = ESC/POS text to the port, any other value = the printer driver
//                 port          device name ("LPT1")
//                 interlineado  line advance of the driver ticket (12)
//                 alto, ancho   size of the QR bitmap (read with 116; the window writes 210)
//   [Printer]     always        every issued document is printed as a ticket instead of a PDF
//
// Without the file nothing is printed as a ticket.

#include <string>

struct PrinterSettings {
    static constexpr const char* kFileName = "printers.ini";
    static constexpr const char* kMiniprinter = "Miniprinter";
    static constexpr const char* kPrinter = "Printer";
    // The QR size the window writes; readers of a file that lacks the keys use 116.
    static constexpr int kSavedQrSize = 210;

    int driver = 1;
    std::string port = "LPT1";
    int interlineado = 12;
    int alto = 116;
    int ancho = 116;
    bool always = false;

    // ESC/POS text straight to the port; otherwise a page through the printer driver.
    bool EscPos() const { return driver == 1; }

    // <program folder>/printers.ini
    static std::string FilePath(const std::string& programFolder);
    static bool FileExists(const std::string& programFolder);
    // The six keys with the defaults above; a missing file gives the defaults (callers that keep
    // values of their own without the file ask FileExists first).
    static PrinterSettings Read(const std::string& programFolder);

    // Full save: driver, port, interlineado, alto and ancho (both 210), always. The file is
    // created when missing.
    static void WriteFull(const std::string& programFolder, int driver, const std::string& port,
                          int interlineado, bool always);
    // Partial save: driver, port and always; the other keys keep what the file holds.
    static void WritePartial(const std::string& programFolder, int driver, const std::string& port,
                             bool always);
};
