/*
 * Asks the CUPS library already in the process why printing failed, finding its functions by name
 * at run time. One function reads the error left by the last CUPS call; the other sends the local
 * service a new request. That request replaces the library's last error, so read the error first,
 * on the thread that made the failing call.
 */
#include "platform/print_service.h"

#include <dlfcn.h>

TServiceAnswer LastServiceAnswer()
{
    // RTLD_NOLOAD gives a handle only if the library is already loaded; a fresh load would have no
    // earlier error to tell.
    void* library = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return {};
    using LastError = int (*)();
    using LastErrorString = const char* (*)();
    const auto lastError = reinterpret_cast<LastError>(dlsym(library, "cupsLastError"));
    const auto lastErrorString = reinterpret_cast<LastErrorString>(dlsym(library, "cupsLastErrorString"));
    TServiceAnswer answer;
    // Code comes first because Failed() judges the answer before any text is fetched.
    answer.Code = lastError ? lastError() : 0;
    if (answer.Failed() && lastErrorString)
        if (const char* text = lastErrorString())
            answer.Text = text;
    dlclose(library);
    return answer;
}

// An empty result covers every way of having no reason: library not loaded, entry point lacking,
// no response or no message.
std::string OperatorReason(const std::string& printer)
{
    void* library = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return {};
    using AssembleUri = int (*)(int, char*, int, const char*, const char*, const char*, int, const char*, ...);
    using Port = int (*)();
    using NewRequest = void* (*)(int);
    using AddString = void* (*)(void*, int, int, const char*, const char*, const char*);
    using DoRequest = void* (*)(void*, void*, const char*);
    using FindAttribute = void* (*)(void*, const char*, int);
    using GetString = const char* (*)(void*, int, const char**);
    using Delete = void (*)(void*);
    const auto assembleUri = reinterpret_cast<AssembleUri>(dlsym(library, "httpAssembleURIf"));
    const auto port = reinterpret_cast<Port>(dlsym(library, "ippPort"));
    const auto newRequest = reinterpret_cast<NewRequest>(dlsym(library, "ippNewRequest"));
    const auto addString = reinterpret_cast<AddString>(dlsym(library, "ippAddString"));
    const auto doRequest = reinterpret_cast<DoRequest>(dlsym(library, "cupsDoRequest"));
    const auto findAttribute = reinterpret_cast<FindAttribute>(dlsym(library, "ippFindAttribute"));
    const auto getString = reinterpret_cast<GetString>(dlsym(library, "ippGetString"));
    const auto deleteMessage = reinterpret_cast<Delete>(dlsym(library, "ippDelete"));
    std::string reason;
    char uri[1024];
    // The library's numbers: every character of the name escaped as a URI
    // needs, a request for a printer's attributes in the operation group,
    // and the value kinds of its attributes.
    constexpr int kEscapeAll = 0x0F, kUriOk = 0, kGetPrinterAttributes = 0x0B, kOperation = 0x01;
    constexpr int kUri = 0x45, kKeyword = 0x44, kText = 0x41;
    // One missing entry point skips the whole query. The name is escaped, so "A B" ends the
    // address as /printers/A%20B; one that overflows the buffer fails here and nothing is sent.
    if (assembleUri && port && newRequest && addString && doRequest && findAttribute && getString && deleteMessage
        && assembleUri(kEscapeAll, uri, int(sizeof uri), "ipp", nullptr, "localhost", port(), "/printers/%s",
               printer.c_str())
            == kUriOk) {
        void* request = newRequest(kGetPrinterAttributes);
        addString(request, kOperation, kUri, "printer-uri", nullptr, uri);
        addString(request, kOperation, kKeyword, "requested-attributes", nullptr, "printer-state-message");
        // The default connection; the request is the library's from here on.
        if (void* response = doRequest(nullptr, request, "/")) {
            if (void* message = findAttribute(response, "printer-state-message", kText))
                if (const char* text = getString(message, 0, nullptr))
                    reason = text;
            // The text belongs to the response, so it is copied into reason before this frees it.
            deleteMessage(response);
        }
    }
    // Gives back the reference dlopen took; the function pointers must not be used afterwards.
    dlclose(library);
    // What the service says of a queue whose operator gave no reason.
    return reason == "Rejecting Jobs" ? std::string() : reason;
}
