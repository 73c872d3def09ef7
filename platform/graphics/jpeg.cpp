#include "platform/graphics.h"

#include <QImage>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

namespace {

// The program's pictures are a few hundred pixels wide. Damaged data can
// claim a frame of gigabytes in a few bytes, so a frame beyond these bounds
// is refused as soon as the header is read, and libjpeg's own working memory
// has a ceiling too.
constexpr uint64_t kMaxPixels = uint64_t(16) << 20;
constexpr uint64_t kMaxDecoderMemory = uint64_t(64) << 20;

// A file of several scans (a progressive one) is decoded through coefficient
// buffers for the whole frame, which libjpeg allocates and clears when
// decompression starts. Not every libjpeg build honours max_memory_to_use
// for them, so their size is checked here.
uint64_t WholeFrameBufferBytes(j_decompress_ptr info)
{
    if (!jpeg_has_multiple_scans(info))
        return 0;
    uint64_t blocks = 0;
    for (int c = 0; c < info->num_components; ++c) {
        const jpeg_component_info& component = info->comp_info[c];
        const auto roundUp = [](uint64_t n, uint64_t step) { return step ? (n + step - 1) / step * step : n; };
        blocks += roundUp(component.width_in_blocks, component.h_samp_factor)
            * roundUp(component.height_in_blocks, component.v_samp_factor);
    }
    return blocks * sizeof(JBLOCK);
}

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

// Leaves the decoder with a message of our own about the frame.
[[noreturn]] void Refuse(ErrorManager& errors, const jpeg_decompress_struct& info, const char* what)
{
    std::snprintf(errors.message, sizeof errors.message, "%s (%u x %u)", what, info.output_width, info.output_height);
    std::longjmp(errors.jump, 1);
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
    info.mem->max_memory_to_use = static_cast<long>(kMaxDecoderMemory);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    progressive = info.progressive_mode;
    // BGRA rather than BGRX: only then does libjpeg promise 0xFF in the
    // fourth byte.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&info);
    if (uint64_t(info.output_width) * info.output_height > kMaxPixels)
        Refuse(errors, info, "JPEG image too large");
    if (WholeFrameBufferBytes(&info) > kMaxDecoderMemory)
        Refuse(errors, info, "JPEG image needs too much memory");
    jpeg_start_decompress(&info);

    image = new (std::nothrow)
        QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
    if (!image || image->isNull())
        Refuse(errors, info, "Not enough memory for a JPEG image");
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
    // The pixels are shared until either side writes to them.
    *copy->m_image = *m_image;
    copy->m_progressive = m_progressive;
    copy->SetTransparent(Transparent());
    return copy;
}
