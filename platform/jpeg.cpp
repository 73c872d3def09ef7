#include "platform/graphics.h"

#include <QImage>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

namespace {

// Larger pictures are refused before their pixels are allocated: damaged
// data can claim a size of gigabytes.
constexpr uint64_t kMaxPixelBytes = uint64_t(256) << 20;

struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's default reaction to an error is to end the process; this one
// returns to the decoder with the message instead.
[[noreturn]] void LeaveDecoder(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings about damaged but readable data are not shown anywhere.
void IgnoreMessage(j_common_ptr, int) { }

struct Decoded {
    QImage* image { nullptr };
    bool progressive { false };
};

// Only objects without destructors live in this frame, because errors leave
// libjpeg through longjmp. On failure returns no image and the message.
Decoded Decode(const uint8_t* data, std::size_t size, char (&message)[JMSG_LENGTH_MAX])
{
    jpeg_decompress_struct info {};
    ErrorManager errors {};
    QImage* volatile image = nullptr;
    volatile bool progressive = false;

    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = LeaveDecoder;
    errors.manager.emit_message = IgnoreMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        delete image;
        std::memcpy(message, errors.message, sizeof message);
        return {};
    }

    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    progressive = info.progressive_mode;
    // BGRA rather than BGRX: only then does libjpeg promise 0xFF in the
    // fourth byte.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);

    if (uint64_t(info.output_width) * info.output_height * 4 > kMaxPixelBytes) {
        std::snprintf(errors.message, sizeof errors.message, "JPEG image too large (%u x %u)", info.output_width,
            info.output_height);
        std::longjmp(errors.jump, 1);
    }
    image = new (std::nothrow)
        QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
    if (!image || image->isNull()) {
        std::snprintf(errors.message, sizeof errors.message, "Not enough memory for a %u x %u JPEG image",
            info.output_width, info.output_height);
        std::longjmp(errors.jump, 1);
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return { image, progressive };
}

} // namespace

TJPEGImage::TJPEGImage()
    : m_image(std::make_unique<QImage>())
{
}

TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::LoadFromMemory(const uint8_t* data, std::size_t size)
{
    char message[JMSG_LENGTH_MAX] = {};
    const Decoded decoded = Decode(data, size, message);
    if (!decoded.image)
        throw Exception(message);
    m_image.reset(decoded.image);
    m_progressive = decoded.progressive;
    DropScaledCopy();
}

int TJPEGImage::Width() const { return m_image->width(); }

int TJPEGImage::Height() const { return m_image->height(); }

const QImage* TJPEGImage::Image() const { return m_image.get(); }

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    auto copy = std::make_unique<TJPEGImage>();
    *copy->m_image = m_image->copy();
    copy->m_progressive = m_progressive;
    copy->SetTransparent(Transparent());
    return copy;
}
