#pragma once
// TForm, TApplication and TScreen.
//
// A window derives from TForm, creates its controls in its constructor (`Edit1 = new TEdit(this)`),
// places them with SetBounds, hooks its handlers and ends the constructor with DoCreate(), which
// runs OnCreate. Windows are freed with Free() or Release(), or by their owner.
//
// ShowModal runs through the dialog service: the program's service runs the window's own message
// loop (RunModalLoop); the tests' scripted service hands the shown window to the test, which fills
// and clicks it and answers the modal result.

#include "Controls.h"
#include "DialogService.h"

#include <new>
#include <string>
#include <vector>

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);

    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return m_borderIcons; }
    void SetBorderIcons(TBorderIcons icons);
    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle style);
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);
    bool AlphaBlend() const { return m_alphaBlend; }
    void SetAlphaBlend(bool on);
    int AlphaBlendValue() const { return m_alphaValue; }
    void SetAlphaBlendValue(int value);
    // When set the window sees key events before its controls do.
    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool on) { m_keyPreview = on; }

    void SetBounds(int left, int top, int width, int height) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int value) override;
    void SetClientHeight(int value) override;

    bool Visible() const override;
    void SetVisible(bool visible) override;
    bool Active() const;

    void Show();
    void Hide();
    // Shows the window and waits until it closes; the result is the modal result it closed with.
    ModalResult ShowModal();
    // Asks OnCloseQuery and OnClose: caHide hides, caFree frees the window once its events are
    // done, caMinimize minimises, caNone keeps it. A modal window gets mrCancel and its loop closes it.
    void Close();
    // Frees the window once the current event is done.
    void Release();
    void BringToFront();

    ModalResult GetModalResult() const { return m_modalResult; }
    void SetModalResult(ModalResult result);
    bool Modal() const { return m_modal; }

    // The Qt service runs this for ShowModal: the window's message loop until it closes.
    ModalResult RunModalLoop();

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDestroy;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    bool HandleClose() override;
    void HandleShow() override;
    void HandleHide() override;
    bool HandleKeyDown(uint16_t& key, TShiftState shift) override;
    // Enter and Esc that no control used: the default and cancel buttons answer them.
    bool HandleDialogKey(uint16_t key);
    void HandleResize() override;
    void BeforeDestruction() override;

    // The window's menu bar, above the client area.
    class TMainMenu* Menu() const {
        return m_menu;
    }
    void SetMenu(class TMainMenu* menu);

    // A button with Default answers Enter, one with Cancel answers Esc.
    void SetDefaultControl(TControl* control) { m_default = control; }
    void SetCancelControl(TControl* control) { m_cancel = control; }
    // The control Enter or Esc went to when no control used it.
    TControl* DefaultControl() const { return m_default; }
    TControl* CancelControl() const { return m_cancel; }

protected:
    // Ends a window's constructor: runs OnCreate (an exception is shown in the error box).
    void DoCreate();
    QWidget* ClientWidget() const override { return m_client; }

public:
    // Whether the window is larger than the screen's work area and shows its client area in a
    // scrolled view (see FitToScreen).
    bool ScrollsToFit() const { return m_fitted; }

private:
    void SetClientSize(int width, int height);
    void LayoutClient();
    // A window taller or wider than the work area of its screen is made as large as the work area
    // lets it be, frame included, and its client area, kept at the size the program gave it, scrolls
    // inside it, so that every control can be reached. A window that fits shows its client area
    // as it is. Maximised and full-screen windows are left to the window manager.
    void FitToScreen();
    // Puts the client area back into the window itself, the window as large as the client area.
    void Unfit();
    // Windows that the user may not resize keep the size the program gives them.
    void FixSize();
    void ApplyWindowFlags();
    void PlaceOnScreen();
    // The close of a modal window: OnCloseQuery and OnClose; caNone keeps it open.
    void CloseModal();
    // OnCloseQuery and OnClose; false when the window stays.
    bool CloseQuery();

    std::string m_caption;
    TFormBorderStyle m_borderStyle = TFormBorderStyle::bsSizeable;
    TBorderIcons m_borderIcons{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize};
    TFormStyle m_formStyle = TFormStyle::fsNormal;
    TPosition m_position = TPosition::poDesigned;
    bool m_alphaBlend = false;
    int m_alphaValue = 255;
    bool m_keyPreview = false;
    bool m_placed = false;
    // Where the program put the frame of a window not shown yet.
    int m_frameLeft = 0;
    int m_frameTop = 0;
    bool m_framePlaced = false;
    bool m_modal = false;
    bool m_closingModal = false;
    bool m_destroyed = false;
    bool m_releasing = false;
    ModalResult m_modalResult = ModalResult::None;
    TControl* m_default = nullptr;
    TControl* m_cancel = nullptr;
    bool m_freeAfterModal = false;
    class QEventLoop* m_loop = nullptr;
    QWidget* m_client = nullptr;
    class TMainMenu* m_menu = nullptr;
    // The scrolled view of a window larger than the work area, and the client size it keeps.
    class QScrollArea* m_scroller = nullptr;
    bool m_fitted = false;
    int m_contentWidth = 0;
    int m_contentHeight = 0;
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Creates the Qt application from the program's arguments.
    void Initialize(int& argc, char** argv);
    // Whether windows can be shown here: a display to open, or a platform chosen in
    // QT_QPA_PLATFORM. When not, `why` tells it in one line for the terminal.
    static bool CanShowWindows(std::string& why);
    const std::string& Title() const;
    void SetTitle(const std::string& title);

    // Creates a window owned by the application into its global; the first one is the main form,
    // shown when Run starts. A main form that is freed leaves the run without one: windows created
    // later do not take its place, so closing them does not end the program.
    // The global holds the window before its constructor runs: a constructor that waits for the
    // user (a message box of OnCreate) lets timers run, and they find the window by its global.
    template <class T> void CreateForm(T*& reference) {
        const bool first = !m_hadMainForm;
        m_hadMainForm = true;
        void* memory = ::operator new(sizeof(T));
        reference = static_cast<T*>(memory);
        try {
            new (memory) T(this);
        } catch (...) {
            reference = nullptr;
            ::operator delete(memory);
            throw;
        }
        if (first)
            m_mainForm = reference;
    }
    TForm* MainForm() const { return m_mainForm; }
    bool ShowMainForm() const { return m_showMainForm; }
    void SetShowMainForm(bool show) { m_showMainForm = show; }

    // Runs the message loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return m_terminated; }
    // The program's exit status once the loop ends: 0 unless a fatal failure set it.
    void SetExitCode(int code) { m_exitCode = code; }
    int ExitCode() const { return m_exitCode; }
    // A modal window or message box is open, its own message loop running.
    static bool ModalShowing();
    void ProcessMessages();
    // Shows the form and has it painted before returning (waiting at most half a second for the
    // window system to map it), without handling the user's input: a splash seen while the
    // program goes on preparing itself.
    void ShowNow(TForm* form);
    void Minimize();
    void Restore();
    // Brings the program's windows to the front (a second start of the program asks for this).
    void BringToFront();

    // The error box of an exception that escaped a handler: caption the title, the exception's
    // message, error icon. EAbort shows nothing. OnException, when set, takes its place.
    void HandleException(std::exception_ptr error);
    void ShowException(const std::string& message);
    std::function<void(TObject* Sender, const std::exception& E)> OnException;

    // The executable's full path.
    std::string ExeName() const;

private:
    friend class TForm;
    TForm* m_mainForm = nullptr;
    bool m_hadMainForm = false;
    bool m_showMainForm = true;
    bool m_terminated = false;
    int m_exitCode = 0;
    bool m_ownsQt = false;
    int m_argc = 0;
};

// The one application object, reachable from everywhere.
extern TApplication* Application;

class TScreen {
public:
    int Width() const;
    int Height() const;
    TRect WorkAreaRect() const;
    int WorkAreaLeft() const { return WorkAreaRect().Left; }
    int WorkAreaTop() const { return WorkAreaRect().Top; }
    int WorkAreaWidth() const { return WorkAreaRect().Width(); }
    int WorkAreaHeight() const { return WorkAreaRect().Height(); }
    TCursor Cursor() const { return m_cursor; }
    // crHourGlass shows the busy cursor over every window until crDefault.
    void SetCursor(TCursor cursor);
    TForm* ActiveForm() const;

private:
    TCursor m_cursor = TCursor::crDefault;
    bool m_overridden = false;
};

extern TScreen* Screen;

// Frees the object and clears the pointer; nothing happens for a null pointer.
template <class T> void FreeAndNil(T*& object) {
    T* doomed = object;
    object = nullptr;
    if (doomed)
        doomed->Free();
}
