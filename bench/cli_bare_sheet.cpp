// The baseline of --sheet: the least a Qt program does to write a one-page
// PDF with the board photograph and no display, a GUI application on the
// offscreen platform that decodes the photograph and paints it, with a line
// of text, into a PDF at 300 dots per inch. Takes the file's name.

#include "resources/resources.h"

#include <QApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    QImage photograph;
    photograph.loadFromData(kBoardPhoto, static_cast<int>(kBoardPhotoSize), "JPEG");
    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.drawText(150, 150, QStringLiteral("KELIX DPX-508 Series Settings Sheet"));
    painter.drawImage(QRect(150, 300, photograph.width() * 3, photograph.height() * 3), photograph);
    return painter.end() && !photograph.isNull() ? 0 : 1;
}
