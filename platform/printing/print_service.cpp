#include "platform/printing/print_service.h"

#include <cerrno>
#include <sys/socket.h>

#include <dlfcn.h>

const char* const kServiceUnreachable = "The print service is not running or cannot be reached.";

namespace {

// The print service's library; held while this is alive.
class TServiceLibrary {
public:
    enum TLoading : uint8_t {
        // Only when the print engine has loaded it already.
        lbLoadedAlready,
        // Loaded when it is not, and kept for the program's life: a thread
        // that used it runs the library's own clean-up when it ends.
        lbLoad,
    };
    explicit TServiceLibrary(TLoading loading = lbLoadedAlready)
        : m_handle(dlopen("libcups.so.2", RTLD_LAZY | (loading == lbLoad ? RTLD_NODELETE : RTLD_NOLOAD)))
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

// A connection of its own to the service, which gives up at the limit
// where the library's default one would wait for a minute or more.
class TServiceConnection {
public:
    // The library is held by the caller while this is alive.
    explicit TServiceConnection(const TServiceLibrary& library)
    {
        const auto server = library.Entry<const char* (*)()>("cupsServer");
        const auto port = library.Entry<int (*)()>("ippPort");
        const auto encryption = library.Entry<int (*)()>("cupsEncryption");
        const auto connect
            = library.Entry<void* (*)(const char*, int, void*, int, int, int, int, int*)>("httpConnect2");
        const auto setTimeout = library.Entry<void (*)(void*, double, void*, void*)>("httpSetTimeout");
        m_close = library.Entry<void (*)(void*)>("httpClose");
        m_error = library.Entry<int (*)(void*)>("httpError");
        m_newRequest = library.Entry<void* (*)(int)>("ippNewRequest");
        m_doRequest = library.Entry<void* (*)(void*, void*, const char*)>("cupsDoRequest");
        m_delete = library.Entry<void (*)(void*)>("ippDelete");
        if (!server || !port || !encryption || !connect || !setTimeout || !m_close || !m_error || !m_newRequest
            || !m_doRequest || !m_delete)
            return;
        const char* host = server();
        m_server = host ? host : "";
        // A socket's path names the service alone; a host needs its port.
        if (!m_server.starts_with('/'))
            m_server += ":" + std::to_string(port());
        const auto started = std::chrono::steady_clock::now();
        // Blocking, on any address family, with the user's encryption.
        m_http = connect(host, port(), nullptr, AF_UNSPEC, encryption(), 1, int(kServiceAnswerLimit.count()), nullptr);
        // A refusal comes at once; the whole limit spent is a service that
        // took no call.
        m_connectTimedOut = !m_http && std::chrono::steady_clock::now() - started >= kServiceAnswerLimit;
        // Without a callback, a wait that reaches the limit fails the call.
        if (m_http)
            setTimeout(m_http, std::chrono::duration<double>(kServiceAnswerLimit).count(), nullptr, nullptr);
    }
    ~TServiceConnection()
    {
        if (m_http)
            m_close(m_http);
    }
    TServiceConnection(const TServiceConnection&) = delete;
    TServiceConnection& operator=(const TServiceConnection&) = delete;

    explicit operator bool() const { return m_http != nullptr; }
    const std::string& Server() const { return m_server; }
    // Whether the service took the call, to connect or to ask, but let the
    // limit pass without an answer.
    bool TimedOut() const { return m_connectTimedOut || (m_http && m_error(m_http) == ETIMEDOUT); }

    void* NewRequest(int operation) const { return m_newRequest(operation); }
    // The answer, to be given to Delete; null when there is none. The
    // request is the library's from here on.
    void* Ask(void* request) const { return m_doRequest(m_http, request, "/"); }
    void Delete(void* message) const { m_delete(message); }

private:
    std::string m_server;
    void* m_http { nullptr };
    bool m_connectTimedOut { false };
    void (*m_close)(void*) { nullptr };
    int (*m_error)(void*) { nullptr };
    void* (*m_newRequest)(int) { nullptr };
    void* (*m_doRequest)(void*, void*, const char*) { nullptr };
    void (*m_delete)(void*) { nullptr };
};

} // namespace

std::string TServiceCheck::Reason() const
{
    if (Reach != srSilent)
        return kServiceUnreachable;
    return "The print service at " + Server + " does not answer: it may be stopped or too busy.";
}

TServiceCheck CheckPrintService()
{
    const TServiceLibrary library(TServiceLibrary::lbLoad);
    if (!library)
        return {};
    const TServiceConnection connection(library);
    TServiceCheck check { srAbsent, connection.Server() };
    if (!connection) {
        if (connection.TimedOut())
            check.Reach = srSilent;
        return check;
    }
    // The library's number for asking which printer is the default, which
    // a running service answers from memory.
    constexpr int kGetDefault = 0x4001;
    void* answer = connection.Ask(connection.NewRequest(kGetDefault));
    if (answer)
        connection.Delete(answer);
    check.Reach = !answer && connection.TimedOut() ? srSilent : srAnswers;
    return check;
}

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
    const auto addString
        = library.Entry<void* (*)(void*, int, int, const char*, const char*, const char*)>("ippAddString");
    const auto findAttribute = library.Entry<void* (*)(void*, const char*, int)>("ippFindAttribute");
    const auto getString = library.Entry<const char* (*)(void*, int, const char**)>("ippGetString");
    if (!assembleUri || !port || !addString || !findAttribute || !getString)
        return {};
    const TServiceConnection connection(library);
    if (!connection)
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
    void* request = connection.NewRequest(kGetPrinterAttributes);
    addString(request, kOperation, kUri, "printer-uri", nullptr, uri);
    addString(request, kOperation, kKeyword, "requested-attributes", nullptr, "printer-state-message");
    void* response = connection.Ask(request);
    if (!response)
        return {};
    std::string reason;
    if (void* message = findAttribute(response, "printer-state-message", kText))
        if (const char* text = getString(message, 0, nullptr))
            reason = text;
    connection.Delete(response);
    // What the service says of a queue whose operator gave no reason.
    return reason == "Rejecting Jobs" ? std::string() : reason;
}
