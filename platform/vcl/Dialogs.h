#pragma once
// The file and folder dialogs as components, the balloon hint, and the Qt form of the dialog
// service, which the program installs at start.

#include "Controls.h"
#include "DialogService.h"

#include <string>

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
    // "Certificados (*.cer)|*.cer|Todos (*.*)|*.*"
    std::string Filter;
    std::string InitialDir;
    std::string FileName;
    std::string Title;
    std::string DefaultExt;
    // Asks for a file; true with FileName set when one was chosen.
    virtual bool Execute();

protected:
    FileDialogOptions Options() const;
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;
    bool Execute() override;
};

// Asks for a folder; true with `folder` set when one was chosen.
bool SelectDirectory(const std::string& caption, std::string& folder);

// A hint balloon with a title and a text, shown by a control.
class TBalloonHint : public TComponent {
public:
    explicit TBalloonHint(TComponent* owner) : TComponent(owner) {}
    std::string Title;
    std::string Description;
    // Milliseconds the balloon stays.
    int HideAfter = 3000;
    void ShowHint(TControl* control);
    void HideHint();
};

// The dialog service on Qt: message boxes, input boxes, file and folder dialogs, modal windows
// and the desktop's "open".
class QtDialogs : public DialogService {
public:
    ModalResult MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                           MsgButtons buttons) override;
    bool InputBox(const std::string& caption, const std::string& prompt, std::string& value,
                  bool password) override;
    bool OpenFile(const FileDialogOptions& options, std::string& path) override;
    bool SaveFile(const FileDialogOptions& options, std::string& path) override;
    bool SelectFolder(const std::string& caption, std::string& path) override;
    ModalResult ShowModal(TForm& form) override;
    bool ShellOpen(const std::string& target) override;
};

// A filter of description|pattern pairs ("Text|*.txt|All|*.*") as Qt's ("Text (*.txt);;All (*.*)").
std::string QtFileFilter(const std::string& filter);
