#pragma once

// The panel that shows the photograph of the card and carries the highlight
// circles. It centres itself in its parent at every painting, and whenever
// the parent changes size, and remembers where the layout had placed it.

#include "platform/extctrls.h"
#include "platform/graphics.h"
#include "platform/menus.h"

class TBoardHighlight;
class TMainMenu;

// Opens and holds the popup of the board image's first highlight.
constexpr unsigned WM_OPENFIRSTHIGHLIGHT = WM_USER + 162;

class TBoardImage : public TCustomPanel {
public:
    DECLARE_CLASS_NAME(TBoardImage)
    explicit TBoardImage(TComponent* owner);
    ~TBoardImage() override;

    TPicture& Picture() { return *m_picture; }
    void SetPicture(const TPicture& picture) { m_picture->Assign(picture); }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool value);
    bool Center() const { return m_center; }
    void SetCenter(bool value);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);
    bool Scale() const { return m_scale; }
    void SetScale(bool value);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);
    bool CenterOnForm() const { return m_centerOnForm; }
    void SetCenterOnForm(bool value) { m_centerOnForm = value; }
    TMainMenu* Menu() const { return m_menu; }
    void SetMenu(TMainMenu* menu) { m_menu = menu; }
    TBoardHighlight* First() const;
    void SetFirst(TBoardHighlight* first);

    double Aspect() const { return m_aspect; }
    bool PositionRecorded() const { return m_positionRecorded; }
    int DesignedLeft() const { return m_designedLeft; }
    int DesignedTop() const { return m_designedTop; }

    // The rectangle the picture is drawn into.
    TRect DrawBounds() const;
    // Adjusts a proposed size to the picture's; always answers true.
    bool CanAutoSize(int& newWidth, int& newHeight) const;
    // The picture's palette, for realising its colours; none here.
    uintptr_t GetPalette() const { return 0; }

    void Paint() override;
    void WndProc(TMessage& message) override;
    void ParentResized(int oldWidth, int oldHeight, int newWidth, int newHeight) override;

private:
    void CentreInParent();
    void PictureUpdated(TObject* sender);
    bool ForwardPaletteChange() const { return false; }

    std::unique_ptr<TPicture> m_picture;
    bool m_stretch { false };
    bool m_center { false };
    bool m_transparent { false };
    bool m_drawing { false };
    double m_aspect { 1.0 };
    bool m_scale { true };
    bool m_autoSize { true };
    TWeak<TMainMenu> m_menu;
    bool m_centerOnForm { true };
    bool m_positionRecorded { false };
    TWeak<TBoardHighlight> m_first;
    int m_designedLeft { 0 };
    int m_designedTop { 0 };
};
