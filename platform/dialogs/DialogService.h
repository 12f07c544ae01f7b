#pragma once
// One service for every message box, input box, file and folder dialog, modal window and shell
// "open" of the program. It has no Qt in it, so code below the windows (the sealer shows message
// boxes of its own) uses it without a display. The program installs the Qt implementation; tests
// install ScriptedDialogs, which records every call and answers from a queue.

#include <cstdint>
#include <string>
#include <vector>

class TForm;

enum class MsgIcon : uint8_t { None, Error, Warning, Information, Question };
enum class MsgButtons : uint8_t { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// Modal results with fixed values (Ok = 1 to No = 7), so that a result kept as a number reads the
// same.
enum class ModalResult : int {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7
};

struct FileDialogOptions {
    std::string title;
    std::string filter; // "Certificados (*.cer)|*.cer|Todos (*.*)|*.*": description|pattern pairs
    std::string initialDir;
    std::string fileName;   // proposed name
    std::string defaultExt; // without the dot
};

class DialogService {
public:
    virtual ~DialogService() = default;

    virtual ModalResult MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                   MsgButtons buttons) = 0;
    // False when the user cancels; `value` holds the default on entry and the answer on return.
    virtual bool InputBox(const std::string& caption, const std::string& prompt, std::string& value,
                          bool password) = 0;
    // False when the user cancels; `path` receives the chosen file or folder.
    virtual bool OpenFile(const FileDialogOptions& options, std::string& path) = 0;
    virtual bool SaveFile(const FileDialogOptions& options, std::string& path) = 0;
    virtual bool SelectFolder(const std::string& caption, std::string& path) = 0;
    // Runs a window modally and returns its modal result.
    virtual ModalResult ShowModal(TForm& form) = 0;
    // Opens a file or a web address with the desktop's handler; false when nothing opened it.
    virtual bool ShellOpen(const std::string& target) = 0;
};

// What a run where nobody can answer gives: every question but the message box cancelled; the
// message box is each such service's own.
class CancellingDialogs : public DialogService {
public:
    bool InputBox(const std::string&, const std::string&, std::string&, bool) override { return false; }
    bool OpenFile(const FileDialogOptions&, std::string&) override { return false; }
    bool SaveFile(const FileDialogOptions&, std::string&) override { return false; }
    bool SelectFolder(const std::string&, std::string&) override { return false; }
    ModalResult ShowModal(TForm&) override { return ModalResult::Cancel; }
    bool ShellOpen(const std::string&) override { return false; }
};

// Opens a file or a web address with the desktop's handler; when nothing opens it, says so in a
// message box with the caption and what the user can do. False when it said so.
bool ShellOpenOrTell(const std::string& caption, const std::string& target);

// The installed service. Before anything is installed, a service that writes each message to
// standard error and cancels every question is in place.
DialogService& Dialogs();
// Installs `service` (not owned) and returns the previous one; nullptr restores the default.
DialogService* SetDialogService(DialogService* service);

// The application's title, the caption of plain message boxes; the window layer's TApplication sets it.
const std::string& ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// A plain message box captioned with the application title.
void ShowMessage(const std::string& text);
