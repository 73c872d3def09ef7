/*
 * Draws a ring over one part of the board photograph and turns pointer, click and popup events
 * into one of three looks. The first painting prepares the bitmaps and, on a board image, the menu
 * item; later ones pick a bitmap from m_lit and m_popupActive. Entering lights the circle and may
 * open its popup, leaving may close it, and both messages then travel through the group with
 * WParam 1, which keeps a receiver from passing them on. Group walks use the parent's control
 * list, so they reach nobody unless the parent is a TBoardImage.
 */
#include "board/board_highlight.h"

#include "board/board_image.h"
#include "board/popup_form.h"
#include "board/radio_panel.h"

#include <cmath>

namespace {

// Peak strengths between 0 and 1. The initialisers in LookOf rely on this order, which differs
// from the idle, hot, lit order that m_shaded uses.
struct RingLook {
    TColor color;
    float idle, lit, hot;
};

RingLook LookOf(THighlightType type)
{
    // Red sits in the low byte of a TColor, so 0xFF0000 is blue, 0x00FFFF yellow and 0x0000FF red.
    switch (type) {
    case htOptions:
        return { 0xFF0000, 0.25f, 0.5f, 1.0f };
    case htSettings:
        return { 0x00FFFF, 0.5f, 0.75f, 1.0f };
    case htCalibration:
        return { 0x0000FF, 0.5f, 0.75f, 1.0f };
    }
    return { 0x00FFFF, 0.5f, 0.75f, 1.0f };
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsIdentChar(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

// The caller passes m = 1 - a, so the result stays between base and colour while a is within 0 to
// 1. Rounding goes to the nearest value instead of truncating: half of 255 over 0 is 127.5 and
// gives 128.
uint8_t Blend(float m, float base, float a, float colour)
{
    return static_cast<uint8_t>(std::nearbyint(m * base + a * colour));
}

} // namespace

std::string StripAmpersands(std::string s)
{
    for (auto pos = s.find('&'); pos != std::string::npos; pos = s.find('&'))
        s.erase(pos, 1);
    return s;
}

// Drops leading characters until a letter or underscore, then keeps only identifier characters: "2
// Wait-States" becomes "WaitStates". A title without any letter or underscore, such as "16", ends
// up empty.
std::string MakeIdentifier(std::string s)
{
    auto valid = [](const std::string& t) {
        if (t.empty() || !(IsAsciiLetter(t[0]) || t[0] == '_'))
            return false;
        for (char c : t)
            if (!IsIdentChar(c))
                return false;
        return true;
    };
    if (s.empty() || valid(s))
        return s;
    while (!s.empty() && !(IsAsciiLetter(s[0]) || s[0] == '_'))
        s.erase(0, 1);
    std::string result = s.substr(0, 1);
    for (size_t i = 1; i < s.size(); ++i)
        if (IsIdentChar(s[i]))
            result += s[i];
    return result;
}

void ShadeEllipse(TBitmap& bitmap, bool hot, TColor color, float opacity)
{
    // Shaded at the bitmap's own resolution, so the ring is as fine as the
    // device it is shown on.
    const int width = bitmap.PixelWidth(), height = bitmap.PixelHeight();
    // A side of one pixel would make the divisions below divide by zero.
    if (width < 2 || height < 2)
        return;
    // Maps pixel indices onto -1 to 1 in both directions, so a non-square bitmap gets an ellipse.
    // At width 65 the step is 2/64: column 0 lands on -1, column 32 on 0 and column 64 on 1.
    const float sx = 2.0f / static_cast<float>(width - 1);
    const float sy = 2.0f / static_cast<float>(height - 1);
    const float colourB = GetBValue(color), colourG = GetGValue(color), colourR = GetRValue(color);
    for (int j = 0; j < height; ++j) {
        uint8_t* row = bitmap.ScanLine(j);
        const float y = static_cast<float>(j) * sy - 1.0f;
        for (int i = 0; i < width; ++i) {
            const float x = static_cast<float>(i) * sx - 1.0f;
            const float d = x * x + y * y;
            if (d >= 1.0f)
                continue;
            uint8_t* pixel = row + 4 * i;
            float baseB = pixel[0], baseG = pixel[1], baseR = pixel[2];
            uint8_t fourth = pixel[3];
            float w;
            // 0.5929 is 0.77 squared; comparing squares saves the square root for pixels inside
            // the ring.
            bool inRing = d >= 0.5929f;
            if (!inRing) {
                w = 0.16f;
            } else {
                const float r = std::sqrt(d);
                // The weight is 1 at radius 0.875 and fades to 0 at the rim. At 0.77 it is 1 - 8 *
                // 0.105 = 0.16, which meets the flat inner fill without a visible step.
                w = 1.0f - 8.0f * std::fabs(r - 0.875f);
            }
            if (hot && inRing) {
                // Doubling makes the colour reach full weight halfway up the slope. Beyond that
                // the weight folds back over a white base: 0.75 becomes 1.5, then 0.5 over white,
                // and the ring's centre line becomes 2, then 0, which is pure white.
                w = 2.0f * w;
                if (w > 1.0f) {
                    w = 2.0f - w;
                    baseB = baseG = baseR = 255.0f;
                    fourth = 0;
                }
            }
            const float a = w * opacity;
            const float m = 1.0f - a;
            pixel[0] = Blend(m, baseB, a, colourB);
            pixel[1] = Blend(m, baseG, a, colourG);
            pixel[2] = Blend(m, baseR, a, colourR);
            pixel[3] = fourth;
        }
    }
}

TBoardHighlight::TBoardHighlight(TComponent* owner)
    : TGraphicControl(owner)
{
    SetControlStyle(ControlStyle() | csReplicatable);
    SetBounds(Left(), Top(), 65, 65);
    // The member starts as htOptions, so this call gets past the equality test and loads the
    // colour and opacities. Were both the same, they would stay zero.
    SetHighlightType(htSettings);
}

TBoardHighlight::~TBoardHighlight()
{
    BeginDestroy();
    // The popup is ours; it goes before the bitmaps do.
    DestroyComponents();
}

void TBoardHighlight::SetHighlightType(THighlightType value)
{
    if (value == m_highlightType)
        return;
    m_highlightType = value;
    RingLook look = LookOf(value);
    m_ringColor = look.color;
    m_idleOpacity = look.idle;
    m_litOpacity = look.lit;
    m_hotOpacity = look.hot;
    Invalidate();
}

// The raw title, ampersands included, remains the key for group membership and for finding the
// menu item; the two derived texts are not compared.
void TBoardHighlight::SetTitle(const std::string& title)
{
    if (title == m_title)
        return;
    m_title = title;
    m_captionText = StripAmpersands(title);
    m_identText = MakeIdentifier(title);
}

bool TBoardHighlight::ParentIsBoardImage() const
{
    return Parent() && Parent()->ClassNameIs("TBoardImage");
}

bool TBoardHighlight::IsGroupMember(const TControl* control) const
{
    if (!control->ClassNameIs("TBoardHighlight"))
        return false;
    auto* other = static_cast<const TBoardHighlight*>(control);
    return other->m_title == m_title && other->m_highlightType == m_highlightType;
}

void TBoardHighlight::ForEachGroupMember(const std::function<void(TBoardHighlight*)>& visit)
{
    if (!ParentIsBoardImage())
        return;
    TWinControl* board = Parent();
    // Members may rearrange the list while visited; walk a snapshot.
    std::vector<TWeak<TBoardHighlight>> members;
    for (int i = 0; i < board->ControlCount(); ++i)
        if (IsGroupMember(board->Controls(i)))
            members.emplace_back(static_cast<TBoardHighlight*>(board->Controls(i)));
    // The weak references turn null for a member destroyed by an earlier visit, so it is skipped.
    for (auto& member : members)
        if (member)
            visit(member);
}

void TBoardHighlight::SetRadioPanel(TRadioPanel* panel)
{
    if (panel == m_radioPanel.Get())
        return;
    if (!panel) {
        m_radioPanel = nullptr;
        return;
    }
    // Sharing a panel is allowed only within one group. On a conflict the call returns silently
    // and the previous panel stays.
    if (TWinControl* parent = Parent()) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* control = parent->Controls(i);
            if (control == this || !control->ClassNameIs("TBoardHighlight"))
                continue;
            auto* other = static_cast<TBoardHighlight*>(control);
            // A panel already shown by another group stays with it.
            if (other->RadioPanel() == panel && (other->m_title != m_title || other->m_highlightType != m_highlightType))
                return;
        }
    }
    m_radioPanel = panel;
}

void TBoardHighlight::Paint()
{
    // Preparation waits for the first painting because the bitmaps copy their background from the
    // canvas.
    if (!m_prepared) {
        Prepare();
        m_prepared = true;
    } else if (m_idleBitmap.Scale() != Canvas().Scale()) {
        // The window went to a screen of another pixel ratio.
        RenderBitmaps();
    }
    // Both flags set select the hot bitmap, exactly one selects the lit bitmap, and neither leaves
    // the idle one.
    TBitmap* bitmap = &m_idleBitmap;
    if (m_popupActive && m_lit)
        bitmap = &m_hotBitmap;
    else if (m_popupActive != m_lit)
        bitmap = &m_litBitmap;
    ShadeWhenFirstShown(*bitmap);
    Canvas().CopyRect(Rect(0, 0, Width(), Height()), bitmap->Canvas(), Rect(0, 0, Width(), Height()));
}

void TBoardHighlight::Prepare()
{
    RenderBitmaps();
    if (ParentIsBoardImage()) {
        m_boardMenu = static_cast<TBoardImage*>(Parent())->Menu();
        BuildMenu();
    } else {
        m_boardMenu = nullptr;
    }
}

// Each bitmap takes what the parent painted beneath us in this pass as its
// background for good. Only the idle look shows in the first frame; the
// others are shaded the first time they show.
void TBoardHighlight::RenderBitmaps()
{
    const TRect area = Rect(0, 0, Width(), Height());
    for (TBitmap* bitmap : { &m_idleBitmap, &m_hotBitmap, &m_litBitmap }) {
        bitmap->SetScale(Canvas().Scale());
        bitmap->SetSize(Width(), Height());
        bitmap->Canvas().CopyRect(area, Canvas(), area);
    }
    // The copies above overwrote any earlier shading, so each look has to be shaded again.
    m_shaded = {};
    ShadeWhenFirstShown(m_idleBitmap);
}

void TBoardHighlight::ShadeWhenFirstShown(TBitmap& bitmap)
{
    struct Look {
        TBitmap& bitmap;
        float opacity;
        bool hot;
    };
    // The order must match the indices of m_shaded: idle, hot, lit.
    const Look looks[] = { { m_idleBitmap, m_idleOpacity, false }, { m_hotBitmap, m_hotOpacity, true },
        { m_litBitmap, m_litOpacity, false } };
    for (std::size_t i = 0; i < std::size(looks); ++i) {
        if (&looks[i].bitmap != &bitmap || m_shaded[i])
            continue;
        // Shading blends into the bitmap in place, so it must happen once per background. A second
        // pass at opacity 0.5 would raise the coverage on the centre line from 0.5 to 0.75.
        m_shaded[i] = true;
        ShadeEllipse(bitmap, looks[i].hot, m_ringColor, looks[i].opacity);
    }
}

void TBoardHighlight::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case CM_MOUSEENTER:
        CMMouseEnter(message);
        break;
    case CM_MOUSELEAVE:
        CMMouseLeave(message);
        break;
    default:
        TGraphicControl::WndProc(message);
        break;
    }
}

void TBoardHighlight::CMMouseEnter(TMessage& message)
{
    // The group walk below visits this circle too; being lit already, it returns here.
    if (m_lit)
        return;
    m_lit = true;
    Invalidate();
    if (m_createPopup)
        ShowPopup();
    if (message.WParam == 1)
        return;
    ForEachGroupMember([](TBoardHighlight* member) { member->Perform(CM_MOUSEENTER, 1, 0); });
}

void TBoardHighlight::CMMouseLeave(TMessage& message)
{
    if (!m_lit)
        return;
    // A held popup stays open. Otherwise, if the pointer has moved into the popup's frame, the
    // popup is held and told to close when the pointer leaves it; anywhere else it closes at once.
    // This body does not reset m_lit, which is what ClearLit does.
    if (TPopupForm* popup = m_popup; popup && !m_held) {
        if (popup->FrameRect().Contains(CursorPos())) {
            popup->SetCloseOnLeave(true);
            HoldPopup();
        } else {
            popup->Close();
        }
    }
    if (message.WParam == 1)
        return;
    ForEachGroupMember([](TBoardHighlight* member) { member->Perform(CM_MOUSELEAVE, 1, 0); });
}

void TBoardHighlight::Click()
{
    // The click handler run by the base class may destroy this circle, so the weak reference is
    // tested before members are touched again.
    TWeak<TBoardHighlight> alive = this;
    TGraphicControl::Click();
    if (alive)
        HoldPopup();
}

TAccessibleInfo TBoardHighlight::Describe() const
{
    // The group is lit exactly while its window is open.
    // Circles of one option are told apart by the part they mark.
    std::string name = AccessibleName().empty() ? m_captionText : m_captionText + ", " + AccessibleName();
    return { arButton, name, m_lit && m_createPopup ? "window open" : "window closed" };
}

void TBoardHighlight::HoldPopup()
{
    // Covers a circle outside a board image, where the walk below visits nobody. On a board image
    // the walk repeats this harmlessly and also finds a popup that belongs to another member.
    if (m_popup) {
        m_held = true;
        CheckMenuItem(true);
    }
    ForEachGroupMember([](TBoardHighlight* member) {
        if (TPopupForm* popup = member->m_popup) {
            member->m_held = true;
            member->CheckMenuItem(true);
            popup->BringToFront();
            member->WatchPointer();
        }
    });
}

void TBoardHighlight::SetPopupActive(bool active, bool propagate)
{
    m_popupActive = active;
    BringToFront();
    Invalidate();
    // Members are called with propagate false, or each would start a walk of its own.
    if (!propagate || !ParentIsBoardImage())
        return;
    TWinControl* board = Parent();
    int i = 0, n = board->ControlCount();
    // Shrinking n keeps moved members out of the remaining range; otherwise they would be met
    // again and moved without end. With A, B, X and A as this circle, the list is B, X, A after
    // its own move. B goes to the end, n drops to 2, and the walk passes X and A and stops before
    // B.
    while (i < n) {
        TControl* control = board->Controls(i);
        if (control != this && IsGroupMember(control)) {
            // The member moves to the end of the list; the next one slides into place i.
            static_cast<TBoardHighlight*>(control)->SetPopupActive(active, false);
            --n;
        } else {
            ++i;
        }
    }
}

// Affects this circle alone; other group members keep their state.
void TBoardHighlight::ClearLit()
{
    m_lit = false;
    Invalidate();
}
