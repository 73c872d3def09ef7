#pragma once

// Standard controls: labels, edit boxes, combo boxes, push buttons, memos.
// Setting a property from code fires no event; the user's typing, choosing
// and clicking do.

#include "platform/controls.h"

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// A windowless text. With AutoSize it takes the size of its text; a
// right-justified label keeps its right edge when it resizes itself.
class TLabel : public TGraphicControl {
public:
    DECLARE_CLASS_NAME(TLabel)
    explicit TLabel(TComponent* owner);

    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);
    void Paint() override;
    void FontChanged() override;
    TAccessibleInfo Describe() const override;

protected:
    void CaptionChanged() override;

private:
    void AdjustSize();
    bool m_autoSize { true };
    TAlignment m_alignment { taLeftJustify };
    bool m_transparent { false };
};

using TKeyPressEvent = TEvent<void(TObject* sender, char& key)>;

class TEdit : public TWinControl {
public:
    DECLARE_CLASS_NAME(TEdit)
    explicit TEdit(TComponent* owner);
    ~TEdit() override;

    std::string Text() const override;
    void SetText(std::string text) override;
    bool ReadOnly() const;
    void SetReadOnly(bool value);

    // Sees every typed character by reference; it may replace it, or drop it
    // by setting it to 0.
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnChange;

    void FontChanged() override;
};

enum TComboBoxStyle : uint8_t { csDropDown, csDropDownList };

// An editable drop-down list. After the user types into its edit field its
// ItemIndex is -1.
class TComboBox : public TWinControl {
public:
    DECLARE_CLASS_NAME(TComboBox)
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;

    TStrings& Items() { return m_items; }
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    // Chooses the item as the user does, with OnChange (a screen reader's
    // press on an item).
    void Choose(int index);
    std::string Text() const override;
    // A text other than the chosen item's leaves no item chosen.
    void SetText(std::string text) override;
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int value) { m_itemHeight = value; }
    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle style);

    // Raised by every choice of the user, the item already chosen included,
    // and by typing; never by the setters.
    TNotifyEvent OnChange;

    void FontChanged() override;

private:
    friend class ComboBridge;
    void ItemsChanged();
    // Makes the box editable or not as the style says. Making the edit
    // field is slow, so a box waits with it until it is first shown or its
    // text is set; until then it shows what a field would.
    void ApplyStyle();
    bool m_styleApplied { false };
    TStrings m_items;
    int m_itemIndex { -1 };
    int m_itemHeight { 13 };
    TComboBoxStyle m_style { csDropDown };
    bool m_programmatic { false };
};

class TButton : public TWinControl {
public:
    DECLARE_CLASS_NAME(TButton)
    explicit TButton(TComponent* owner);
    ~TButton() override;

    bool Default() const { return m_default; }
    void SetDefault(bool value);
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool value);
    void Click() override;
    // A default or cancel button registers with the form it is placed on.
    void SetParent(TWinControl* parent) override;
    void FontChanged() override;

protected:
    void CaptionChanged() override;

private:
    bool m_default { false };
    bool m_cancel { false };
};

class TMemo : public TWinControl {
public:
    DECLARE_CLASS_NAME(TMemo)
    explicit TMemo(TComponent* owner);
    ~TMemo() override;

    TStrings& Lines() { return m_lines; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);
    // The text as shown, lines joined with CR LF; a text set is split into
    // lines at its line ends.
    std::string Text() const override;
    void SetText(std::string text) override { m_lines.SetText(text); }

    void FontChanged() override;

private:
    void LinesChanged();
    TStrings m_lines;
    bool m_readOnly { false };
    TScrollStyle m_scrollBars { ssNone };
    bool m_wordWrap { true };
};
