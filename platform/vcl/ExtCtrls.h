#pragma once
// Panels, pictures, scroll boxes, colour boxes and timers.

#include "Graphics.h"

#include <string>

class QTimer;

class TPanel : public TWinControl {
public:
    explicit TPanel(TWinControl* parent);
    // The caption is written in the middle of the panel.
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    TBevelCut BevelOuter() const { return m_bevel; }
    void SetBevelOuter(TBevelCut bevel);
    void HandleResize() override;

private:
    class QLabel* m_caption;
    TBevelCut m_bevel = TBevelCut::bvRaised;
};

class TImage : public TControl {
public:
    explicit TImage(TWinControl* parent);
    TPicture& Picture() { return m_picture; }
    // Drawing on the image's canvas draws on its picture (made to the control's size if empty).
    TCanvas& Canvas();
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on);
    bool Center() const { return m_center; }
    void SetCenter(bool on);
    bool Proportional() const { return m_proportional; }
    void SetProportional(bool on);

private:
    void Redraw();
    TPicture m_picture;
    bool m_stretch = false;
    bool m_center = false;
    bool m_proportional = false;
};

// A scrolling area: controls placed beyond its size are reached with the scroll bars.
class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TWinControl* parent);

protected:
    QWidget* ClientWidget() const override { return m_content; }
    void AdoptChild(TControl* child) override;

private:
    QWidget* m_content;
};

// A drop-down list of colours with their names.
class TColorBox : public TWinControl {
public:
    explicit TColorBox(TWinControl* parent);
    TColor Selected() const;
    // A colour not in the list is added as a custom entry. Runs no OnChange.
    void SetSelected(TColor color);
    TNotifyEvent OnChange;
};

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Milliseconds; 1000 unless set.
    int Interval() const { return m_interval; }
    void SetInterval(int interval);
    // Runs every Interval milliseconds while Enabled; an exception goes to the error box.
    TNotifyEvent OnTimer;
    // While a road holds the program (InputHold.h) the ticks are skipped, unless the timer only
    // shows what is (a view that follows the issued documents).
    bool RunsWhileHeld() const { return m_whileHeld; }
    void SetRunsWhileHeld(bool runs) { m_whileHeld = runs; }

private:
    void Update();
    QTimer* m_timer;
    bool m_whileHeld = false;
    bool m_enabled = true;
    int m_interval = 1000;
};
