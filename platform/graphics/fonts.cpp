#include "platform/graphics.h"

#include "platform/core/mul_div.h"
#include "platform/graphics/qt_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <future>
#include <initializer_list>
#include <set>
#include <system_error>

#include <fontconfig/fontconfig.h>

namespace {

constexpr int kPixelsPerInch = 96;
constexpr int kDefaultFontPixels = 11;

// The classic interface faces come with fonts-wine; they are not in the
// system font configuration, so the application registers them itself. Each
// face is registered when a font first names it: registering reads the file
// and updates the font configuration, which start-up need not pay for faces
// the program never shows. Registering also empties the toolkit's font cache,
// so every face loaded before it is loaded again; the default face and its
// stand-in at other scales, which every window shows, are therefore
// registered together, before the first text is measured.
struct InterfaceFace {
    const char* family;
    std::initializer_list<const char*> files;
    bool shownEverywhere;
};

const InterfaceFace kInterfaceFaces[] = {
    { "Tahoma", { "tahoma.ttf", "tahomabd.ttf" }, true },
    { "MS Sans Serif", { "ms_sans_serif.ttf" }, true },
    { "Small Fonts", { "small_fonts.ttf" }, false },
    { "Courier", { "courier.ttf" }, false },
    { "Marlett", { "marlett.ttf" }, false },
};

// The font configuration read ahead, if it was (ReadFontConfigurationAhead).
class FontConfigurationAhead {
public:
    static FontConfigurationAhead& The()
    {
        static FontConfigurationAhead instance;
        return instance;
    }
    void Start()
    {
        // SETTINGS_FONT_CONFIGURATION=toolkit leaves the reading to the
        // toolkit, to show what reading it ahead buys (bench/startup.sh).
        const char* way = std::getenv("SETTINGS_FONT_CONFIGURATION");
        if (m_read.valid() || (way && std::strcmp(way, "toolkit") == 0))
            return;
        try {
            m_read = std::async(std::launch::async, [] { FcInit(); });
        } catch (const std::system_error&) {
            // No thread to be had: the toolkit reads it at the first font.
        }
    }
    void Wait()
    {
        if (m_read.valid())
            m_read.get();
    }

private:
    std::future<void> m_read;
};

// Whether the family is installed (after registering it, if it is one of
// ours). Asking the font database resolves aliases through the font
// configuration, which is slow enough to dominate start-up when every label
// measures its text, so each family is asked once.
bool FamilyInstalled(const QString& family)
{
    static QHash<QString, bool> known;
    static std::set<const InterfaceFace*> registered;
    if (const auto it = known.constFind(family); it != known.cend())
        return *it;
    FontConfigurationAhead::The().Wait();
    const auto addFace = [](const InterfaceFace& face) {
        bool added = true;
        for (const char* file : face.files)
            added &= QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(file)) >= 0;
        return added;
    };
    for (const InterfaceFace& face : kInterfaceFaces) {
        if (family.compare(QLatin1String(face.family), Qt::CaseInsensitive) != 0 || !registered.insert(&face).second)
            continue;
        const bool added = addFace(face);
        if (face.shownEverywhere) {
            for (const InterfaceFace& other : kInterfaceFaces)
                if (other.shownEverywhere && registered.insert(&other).second)
                    addFace(other);
        }
        // A new face can change how other names resolve.
        known.clear();
        if (added)
            return *known.insert(family, true);
    }
    return *known.insert(family, QFontDatabase::hasFamily(family));
}

// The face that draws a family at a scale. Some classic faces exist only as
// bitmaps at a few pixel sizes. At scale 1, where the pictures were made with
// them, they serve as they are; at any other scale the toolkit would draw
// their glyphs at the bitmap's own size on a scaled advance ("N e x t"), so a
// scalable face of the same kind stands in.
QString FamilyFor(const std::string& name, double scale)
{
    const QString family = QString::fromStdString(name);
    const QString fallback = QStringLiteral("DejaVu Sans");
    if (!HaveGui() || !FamilyInstalled(family))
        return fallback;
    if (scale == 1.0 || QFontDatabase::isSmoothlyScalable(family))
        return family;
    if (QFontDatabase::isFixedPitch(family))
        return QStringLiteral("DejaVu Sans Mono");
    const QString standIn = QStringLiteral("Tahoma");
    return FamilyInstalled(standIn) ? standIn : fallback;
}

// The face is chosen for the scale it will be drawn at; the pixel size is
// multiplied by sizeScale (1 where the toolkit scales it itself).
QFont MakeFont(const TFont& font, double faceScale, double sizeScale)
{
    QFont result(FamilyFor(font.Name(), faceScale));
    const int pixels = font.Height() != 0 ? std::abs(font.Height()) : kDefaultFontPixels;
    result.setPixelSize(std::max(1, ToDevicePixels(pixels, sizeScale)));
    result.setBold(font.Style() & fsBold);
    result.setItalic(font.Style() & fsItalic);
    result.setUnderline(font.Style() & fsUnderline);
    result.setStrikeOut(font.Style() & fsStrikeOut);
    return result;
}

} // namespace

void ReadFontConfigurationAhead() { FontConfigurationAhead::The().Start(); }

bool HaveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Canvas text is never anti-aliased, so pictures come out the same on every
// machine and text pixels are exactly the font colour.
QFont CanvasFont(const TFont& font, double scale)
{
    QFont result = MakeFont(font, scale, scale);
    result.setStyleStrategy(QFont::NoAntialias);
    return result;
}

int TFont::Size() const { return -MulDiv(m_height, 72, kPixelsPerInch); }

void TFont::SetSize(int points) { m_height = -MulDiv(points, kPixelsPerInch, 72); }

// Toolkit widgets are given logical pixel sizes and scale them by the
// screen's ratio themselves; the face suits the largest ratio in use.
QFont ToQFont(const TFont& font)
{
    const double ratio = HaveGui() ? qGuiApp->devicePixelRatio() : 1.0;
    return MakeFont(font, ratio, 1.0);
}

int LineSpacing(const QFont& font)
{
    const int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return std::max(QFontMetrics(font).lineSpacing(), (size * 6 + 2) / 5);
}
