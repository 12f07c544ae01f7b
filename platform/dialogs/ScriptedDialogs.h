#pragma once
// A dialog service for tests: records every call and answers from queues. A question with an empty
// queue fails the test loudly (it throws), so a window that asks more than the test expected is
// caught.

#include "DialogService.h"

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>

struct DialogCall {
    enum class Kind : uint8_t { Message, Input, OpenFile, SaveFile, Folder, Modal, Shell };
    Kind kind;
    std::string caption; // message and input caption, file dialog title, form name for Modal
    std::string text;    // message text, input prompt, shell target
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    bool password = false;
};

class ScriptedDialogs : public DialogService {
public:
    class Unexpected : public std::logic_error {
    public:
        using std::logic_error::logic_error;
    };

    // Installs itself on construction and restores the previous service on destruction.
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers, taken in order. Message boxes with only an OK button need no answer.
    void AnswerMessage(ModalResult r) { m_messages.push_back(r); }
    void AnswerInput(std::optional<std::string> value) { m_inputs.push_back(std::move(value)); }
    void AnswerFile(std::optional<std::string> path) { m_files.push_back(std::move(path)); }
    // A modal window is handed to `run`, which may fill and click it, and returns its result.
    void AnswerModal(std::function<ModalResult(TForm&)> run) { m_modals.push_back(std::move(run)); }
    void SetShellOpenResult(bool ok) { m_shellResult = ok; }
    // Runs while each message box is open, before it is answered: what the program does meanwhile
    // (its timers) goes here.
    std::function<void(const DialogCall&)> WhileMessageOpen;

    const std::vector<DialogCall>& Calls() const { return m_calls; }
    std::vector<DialogCall> Messages() const;
    void ClearCalls() { m_calls.clear(); }
    // True when every queued answer was used.
    bool AllAnswered() const;

    ModalResult MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                           MsgButtons buttons) override;
    bool InputBox(const std::string& caption, const std::string& prompt, std::string& value,
                  bool password) override;
    bool OpenFile(const FileDialogOptions& options, std::string& path) override;
    bool SaveFile(const FileDialogOptions& options, std::string& path) override;
    bool SelectFolder(const std::string& caption, std::string& path) override;
    ModalResult ShowModal(TForm& form) override;
    bool ShellOpen(const std::string& target) override;

    // The name a modal call records for a form; the window layer sets it to the form's Name.
    static std::function<std::string(TForm&)> FormName;

private:
    bool NextFile(const std::string& title, DialogCall::Kind kind, std::string& path);

    DialogService* m_previous = nullptr;
    std::vector<DialogCall> m_calls;
    std::deque<ModalResult> m_messages;
    std::deque<std::optional<std::string>> m_inputs;
    std::deque<std::optional<std::string>> m_files;
    std::deque<std::function<ModalResult(TForm&)>> m_modals;
    bool m_shellResult = true;
};
