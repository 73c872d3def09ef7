#pragma once

// A soft coloured ring over one jumper block or switch of the photograph.
// Highlights of one board image with the same Title and HighlightType form a
// group: entering one lights them all, and they share one popup window and
// one menu item.

#include "platform/forms.h"
#include "platform/graphics.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class TMainMenu;
class TMenuItem;
class TPopupForm;
class TRadioPanel;

enum THighlightType : uint8_t { htOptions = 0, htSettings = 1, htCalibration = 2 };

class TBoardHighlight : public TGraphicControl {
public:
    DECLARE_CLASS_NAME(TBoardHighlight)
    explicit TBoardHighlight(TComponent* owner);
    ~TBoardHighlight() override;

    bool CreatePopup() const { return m_createPopup; }
    void SetCreatePopup(bool value) { m_createPopup = value; }
    THighlightType HighlightType() const { return m_highlightType; }
    void SetHighlightType(THighlightType value);
    TRadioPanel* RadioPanel() const { return m_radioPanel; }
    void SetRadioPanel(TRadioPanel* panel);
    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& title);

    const std::string& CaptionText() const { return m_captionText; }
    const std::string& IdentText() const { return m_identText; }
    TColor RingColor() const { return m_ringColor; }
    float LitOpacity() const { return m_litOpacity; }
    bool Lit() const { return m_lit; }
    bool Held() const { return m_held; }
    bool PopupActive() const { return m_popupActive; }
    bool Prepared() const { return m_prepared; }
    TPopupForm* Popup() const { return m_popup; }
    TMainMenu* BoardMenu() const { return m_boardMenu; }
    const TBitmap& IdleBitmap() const { return m_idleBitmap; }

    // --- Pointer and clicks ---
    void CMMouseEnter(TMessage& message);
    void CMMouseLeave(TMessage& message);
    void WndProc(TMessage& message) override;
    void Click() override;
    void Paint() override;
    // Its title and what it marks on the board ("Interrupt Enabling, JP4",
    // from AccessibleName), and as its value whether its window is open.
    TAccessibleInfo Describe() const override;
    // Opens and holds the window, as its menu item does.
    void AccessiblePress() override { MenuItemClick(nullptr); }

    // --- Group behaviour ---
    // Holds the group's popup open and gives it the focus.
    void HoldPopup();
    // Mirrors the activation of the group's popup on the circles.
    void SetPopupActive(bool active, bool propagate);
    void ClearLit();
    // Walks the highlight group in the parent's control order, this one included.
    void ForEachGroupMember(const std::function<void(TBoardHighlight*)>& visit);

    // --- Popup (popup_form.cpp) ---
    void ShowPopup();
    void PopupClosed(TObject* sender, TCloseAction& action);
    void DoneClick(TObject* sender);

    // --- Menus and navigation (highlight_menus.cpp) ---
    void BuildMenu();
    void CheckMenuItem(bool value);
    void MenuItemClick(TObject* sender);
    void PreviousClick(TObject* sender);
    void NextClick(TObject* sender);

private:
    friend class TPopupForm;
    void Prepare();
    void RenderBitmaps();
    void ShadeWhenFirstShown(TBitmap& bitmap);
    bool IsGroupMember(const TControl* control) const;
    bool ParentIsBoardImage() const;
    void StepToNeighbour(int step);
    // Our group's item in the menu of our type, and its index there.
    TMenuItem* FindMenuItem(int* index) const;
    const char* TypeCaption() const;
    // Asks the platform to watch the pointer while our popup is open and not
    // held (Peek) or followed into (Followed).
    void WatchPointer();

    TBitmap m_idleBitmap;
    TBitmap m_hotBitmap;
    TBitmap m_litBitmap;
    // Which of the idle, hot and lit bitmaps are shaded yet.
    std::array<bool, 3> m_shaded {};
    float m_idleOpacity { 0 };
    float m_hotOpacity { 0 };
    float m_litOpacity { 0 };
    TColor m_ringColor { 0 };
    THighlightType m_highlightType { htOptions };
    bool m_lit { false };
    TWeak<TPopupForm> m_popup;
    std::string m_title;
    std::string m_captionText;
    std::string m_identText;
    TWeak<TMainMenu> m_boardMenu;
    bool m_prepared { false };
    bool m_createPopup { true };
    bool m_held { false };
    TWeak<TRadioPanel> m_radioPanel;
    bool m_popupActive { false };
};

// Lays a ring of the given colour and opacity over a 32-bit bitmap, in
// single-precision arithmetic; the hot treatment gives the ring a white core.
void ShadeEllipse(TBitmap& bitmap, bool hot, TColor color, float opacity);
// Title with every "&" removed.
std::string StripAmpersands(std::string s);
// Title reduced to an identifier.
std::string MakeIdentifier(std::string s);
