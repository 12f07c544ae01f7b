#pragma once
// The small types of the window layer: colours, key codes, shift state, enumerations of forms and
// controls, and the event signatures. Their numeric values are fixed, because stored settings keep
// them as numbers (Colors.ini keeps colours).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

class TObject;

// 0x00BBGGRR, as the settings store colours; negative values are the system's colours.
using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clSystemColor = int32_t(0xFF000000);
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor clInfoBk = clSystemColor | 24;

// Red, green and blue parts of a plain colour.
constexpr TColor RGB(int r, int g, int b) {
    return TColor((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// A system colour resolved to its plain value on this desktop.
TColor ColorToRGB(TColor color);

// Virtual key codes of OnKeyDown and OnKeyUp.
namespace vk {
constexpr uint16_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27,
                   Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39,
                   Down = 40, Insert = 45, Delete = 46, F1 = 0x70, F2 = 0x71, F3 = 0x72, F4 = 0x73, F5 = 0x74,
                   F6 = 0x75, F7 = 0x76, F8 = 0x77, F9 = 0x78, F10 = 0x79, F11 = 0x7A, F12 = 0x7B;
}
constexpr uint16_t VK_BACK = vk::Back, VK_TAB = vk::Tab, VK_RETURN = vk::Return, VK_ESCAPE = vk::Escape,
                   VK_SPACE = vk::Space, VK_PRIOR = vk::Prior, VK_NEXT = vk::Next, VK_END = vk::End,
                   VK_HOME = vk::Home, VK_LEFT = vk::Left, VK_UP = vk::Up, VK_RIGHT = vk::Right,
                   VK_DOWN = vk::Down, VK_INSERT = vk::Insert, VK_DELETE = vk::Delete, VK_F1 = vk::F1,
                   VK_F2 = vk::F2, VK_F3 = vk::F3, VK_F4 = vk::F4, VK_F5 = vk::F5, VK_F6 = vk::F6,
                   VK_F7 = vk::F7, VK_F8 = vk::F8, VK_F9 = vk::F9, VK_F10 = vk::F10, VK_F11 = vk::F11,
                   VK_F12 = vk::F12;

// A small set of flags of an enumeration.
template <class E> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items)
            m_bits |= Bit(e);
    }
    constexpr bool Contains(E e) const { return (m_bits & Bit(e)) != 0; }
    constexpr TSet& operator<<(E e) {
        m_bits |= Bit(e);
        return *this;
    }
    constexpr TSet& operator>>(E e) {
        m_bits &= ~Bit(e);
        return *this;
    }
    constexpr bool Empty() const { return m_bits == 0; }
    constexpr bool operator==(const TSet&) const = default;

private:
    static constexpr uint32_t Bit(E e) { return 1u << unsigned(e); }
    uint32_t m_bits = 0;
};

enum class TShiftFlag : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftFlag>;

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

enum class TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

enum class TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum class TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum class TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TBorderIcon : uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum class TFormStyle : uint8_t { fsNormal, fsStayOnTop };
enum class TPosition : uint8_t {
    poDesigned,
    poDefault,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum class TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
enum class TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };

enum class TComboBoxStyle : uint8_t { csDropDown, csDropDownList, csSimple };
enum class TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TBevelCut : uint8_t { bvNone, bvLowered, bvRaised };

struct TPoint {
    int X = 0;
    int Y = 0;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};
inline TRect Rect(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}

// Events. The sender is the control that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;
// The typed character; a handler may change it or set it to 0 to drop it. Enter is 13, Esc 27,
// Backspace 8.
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
// Virtual key codes (VK_F1, VK_RETURN, ...); a handler may set Key to 0 to drop it.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A method of a window as an event handler: `Button1->OnClick = Handler(this, &TForm6::Button1Click);`
template <class T, class... A> auto Handler(T* object, void (T::*method)(TObject*, A...)) {
    return [object, method](TObject* sender, A... args) { (object->*method)(sender, args...); };
}
