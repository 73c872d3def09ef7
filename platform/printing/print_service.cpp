#include "platform/printing/print_service.h"

#include <dlfcn.h>

namespace {

// The print service's library, only when the print engine has loaded it
// already; held while this is alive.
class TServiceLibrary {
public:
    TServiceLibrary()
        : m_handle(dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD))
    {
    }
    ~TServiceLibrary()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    TServiceLibrary(const TServiceLibrary&) = delete;
    TServiceLibrary& operator=(const TServiceLibrary&) = delete;

    explicit operator bool() const { return m_handle != nullptr; }
    // The entry point of that name as a function of type F; null when the
    // library has none.
    template <typename F>
    F Entry(const char* name) const
    {
        return reinterpret_cast<F>(dlsym(m_handle, name));
    }

private:
    void* m_handle;
};

} // namespace

TServiceAnswer LastServiceAnswer()
{
    const TServiceLibrary library;
    if (!library)
        return {};
    const auto lastError = library.Entry<int (*)()>("cupsLastError");
    const auto lastErrorString = library.Entry<const char* (*)()>("cupsLastErrorString");
    TServiceAnswer answer;
    answer.Code = lastError ? lastError() : 0;
    if (answer.Failed() && lastErrorString)
        if (const char* text = lastErrorString())
            answer.Text = text;
    return answer;
}

std::string OperatorReason(const std::string& printer)
{
    const TServiceLibrary library;
    if (!library)
        return {};
    const auto assembleUri
        = library.Entry<int (*)(int, char*, int, const char*, const char*, const char*, int, const char*, ...)>(
            "httpAssembleURIf");
    const auto port = library.Entry<int (*)()>("ippPort");
    const auto newRequest = library.Entry<void* (*)(int)>("ippNewRequest");
    const auto addString
        = library.Entry<void* (*)(void*, int, int, const char*, const char*, const char*)>("ippAddString");
    const auto doRequest = library.Entry<void* (*)(void*, void*, const char*)>("cupsDoRequest");
    const auto findAttribute = library.Entry<void* (*)(void*, const char*, int)>("ippFindAttribute");
    const auto getString = library.Entry<const char* (*)(void*, int, const char**)>("ippGetString");
    const auto deleteMessage = library.Entry<void (*)(void*)>("ippDelete");
    if (!assembleUri || !port || !newRequest || !addString || !doRequest || !findAttribute || !getString
        || !deleteMessage)
        return {};

    // The library's numbers: every character of the name escaped as a URI
    // needs, a request for a printer's attributes in the operation group,
    // and the value kinds of its attributes.
    constexpr int kEscapeAll = 0x0F, kUriOk = 0, kGetPrinterAttributes = 0x0B, kOperation = 0x01;
    constexpr int kUri = 0x45, kKeyword = 0x44, kText = 0x41;
    char uri[1024];
    if (assembleUri(kEscapeAll, uri, int(sizeof uri), "ipp", nullptr, "localhost", port(), "/printers/%s",
            printer.c_str())
        != kUriOk)
        return {};
    void* request = newRequest(kGetPrinterAttributes);
    addString(request, kOperation, kUri, "printer-uri", nullptr, uri);
    addString(request, kOperation, kKeyword, "requested-attributes", nullptr, "printer-state-message");
    // The default connection; the request is the library's from here on.
    void* response = doRequest(nullptr, request, "/");
    if (!response)
        return {};
    std::string reason;
    if (void* message = findAttribute(response, "printer-state-message", kText))
        if (const char* text = getString(message, 0, nullptr))
            reason = text;
    deleteMessage(response);
    // What the service says of a queue whose operator gave no reason.
    return reason == "Rejecting Jobs" ? std::string() : reason;
}
