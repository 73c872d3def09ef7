#pragma once

// One option group of the card: its explanation text and its controls. It
// waits hidden on the main window until a highlight moves it into its popup.

#include "platform/extctrls.h"

class TTwoJumper;

using TRadioPanelChangeEvent = TEvent<void(TObject* sender)>;

class TRadioPanel : public TCustomPanel {
public:
    DECLARE_CLASS_NAME(TRadioPanel)
    explicit TRadioPanel(TComponent* owner);

    bool RadioEnabled() const { return m_radioEnabled; }
    void SetRadioEnabled(bool value) { m_radioEnabled = value; }
    TStrings& Lines() { return m_lines; }
    void SetLines(const TStrings& lines) { m_lines.Assign(lines); }
    int MemoHeight() const { return m_memoHeight; }
    void SetMemoHeight(int value) { m_memoHeight = value; }
    TAnchors FinalAnchors() const { return m_finalAnchors; }
    void SetFinalAnchors(TAnchors anchors);
    bool InPopup() const { return m_inPopup; }
    void SetInPopup(bool value) { m_inPopup = value; }

    // The radio-group step over the two-pin jumpers placed on the panel:
    // closes the clicked one, opens the others, and reports a change.
    void SelectJumper(TTwoJumper* jumper);

    TRadioPanelChangeEvent OnRadioChange;
    // Handed to the popup window when the popup is built.
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

private:
    bool m_radioEnabled { false };
    TStrings m_lines;
    int m_memoHeight { 58 };
    TAnchors m_finalAnchors { akLeft | akTop };
    bool m_inPopup { false };
};
