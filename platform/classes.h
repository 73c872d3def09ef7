#pragma once

// The component model every part of the program stands on: objects that know
// their class name, components with owners and names, references that empty
// themselves when their target goes, events, string lists and exceptions.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Declares the class name a class answers with ClassName(); every class that
// other code recognises by name uses it.
#define DECLARE_CLASS_NAME(Name) \
    const char* ClassName() const override { return #Name; }

class TObject {
public:
    virtual ~TObject() = default;
    virtual const char* ClassName() const { return "TObject"; }
    // Exact class test by name, letter case ignored: a derived class does not match.
    bool ClassNameIs(std::string_view name) const;
};

bool SameText(std::string_view a, std::string_view b);

// An event: a handler together with the object that receives it. An event
// without a handler is skipped by whoever raises it.
template <typename Signature>
class TEvent;

template <typename R, typename... Args>
class TEvent<R(Args...)> {
public:
    TEvent() = default;
    TEvent(std::nullptr_t) { }
    template <typename T>
    TEvent(T* receiver, R (T::*method)(Args...))
        : m_handler([receiver, method](Args... args) -> R { return (receiver->*method)(std::forward<Args>(args)...); })
        , m_receiver(receiver)
    {
    }
    TEvent(std::function<R(Args...)> handler, TObject* receiver = nullptr)
        : m_handler(std::move(handler))
        , m_receiver(receiver)
    {
    }

    bool Assigned() const { return static_cast<bool>(m_handler); }
    explicit operator bool() const { return Assigned(); }
    TObject* Receiver() const { return m_receiver; }
    R operator()(Args... args) const { return m_handler(std::forward<Args>(args)...); }

private:
    std::function<R(Args...)> m_handler;
    TObject* m_receiver { nullptr };
};

using TNotifyEvent = TEvent<void(TObject* sender)>;

// --- Exceptions -------------------------------------------------------------

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message)
        : std::runtime_error(message)
    {
    }
    std::string Message() const { return what(); }
};

class EConvertError : public Exception {
    using Exception::Exception;
};

class EOutOfResources : public Exception {
    using Exception::Exception;
};

// Runs a handler and reports an exception escaping it the standard way.
void SafeInvoke(const std::function<void()>& handler);
// Where SafeInvoke reports: called inside the catch block, so it may rethrow
// to look at the exception. The application sets it at start; until then an
// escaping exception is dropped.
void SetExceptionReport(std::function<void()> report);

// Converts a decimal or "$"-prefixed hexadecimal text to a 32-bit integer the
// classic way: raises EConvertError "'text' is not a valid integer value"
// when it does not fit.
int32_t StrToInt(std::string_view text);
std::string IntToHex(uint32_t value);

// --- String list ------------------------------------------------------------

class TStrings : public TObject {
public:
    DECLARE_CLASS_NAME(TStrings)

    int Count() const { return static_cast<int>(m_lines.size()); }
    const std::string& operator[](int index) const { return m_lines.at(index); }
    void Put(int index, std::string line);
    void Add(std::string line);
    void Insert(int index, std::string line);
    void Delete(int index);
    void Clear();
    void Assign(const TStrings& other);
    void Assign(std::vector<std::string> lines);
    const std::vector<std::string>& Lines() const { return m_lines; }

    // All lines joined with CR LF, and the reverse.
    std::string Text() const;
    void SetText(std::string_view text);

    // Raised after every change; controls that show a list listen here.
    std::function<void()> OnChange;

private:
    void Changed();
    std::vector<std::string> m_lines;
};

// --- Components -------------------------------------------------------------

enum class TComponentStateFlag : uint8_t { Loading = 1, Designing = 2, Destroying = 4 };

class TComponent : public TObject {
public:
    DECLARE_CLASS_NAME(TComponent)

    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return m_owner; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    intptr_t Tag() const { return m_tag; }
    void SetTag(intptr_t tag) { m_tag = tag; }

    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    TComponent* Components(int index) const { return m_components.at(index); }
    // Looks up an owned component by name, letter case ignored.
    TComponent* FindComponent(std::string_view name) const;

    bool Loading() const { return m_state & uint8_t(TComponentStateFlag::Loading); }
    bool Designing() const { return m_state & uint8_t(TComponentStateFlag::Designing); }
    bool Destroying() const { return m_state & uint8_t(TComponentStateFlag::Destroying); }
    void SetLoading(bool loading);

    // Identity block that weak references hold; it empties itself when the
    // component is destroyed.
    const std::shared_ptr<TComponent*>& Lifeline() const { return m_lifeline; }

protected:
    // Called on the owner just before one of its components is destroyed.
    virtual void ComponentRemoved(TComponent*) { }
    void MarkDestroying() { m_state |= uint8_t(TComponentStateFlag::Destroying); }
    // Marks the component as going and empties every weak reference to it;
    // destructors of derived classes call it first, so nothing reaches a
    // half-destroyed object through a weak reference.
    void BeginDestroy()
    {
        MarkDestroying();
        *m_lifeline = nullptr;
    }
    // Destroys every owned component, newest first.
    void DestroyComponents();

private:
    TComponent* m_owner { nullptr };
    std::string m_name;
    intptr_t m_tag { 0 };
    uint8_t m_state { 0 };
    std::vector<TComponent*> m_components;
    std::shared_ptr<TComponent*> m_lifeline;
};

// The stem followed by the smallest number from 1 that no component of the
// owner bears (names compared ignoring case).
std::string UniqueName(const TComponent* owner, std::string_view stem);

// A reference to a component that it does not own; it reads as null once the
// component has been destroyed, so it can never dangle.
template <typename T>
class TWeak {
public:
    TWeak() = default;
    TWeak(T* target) { Reset(target); }
    TWeak& operator=(T* target)
    {
        Reset(target);
        return *this;
    }
    void Reset(T* target) { m_life = target ? target->Lifeline() : nullptr; m_target = target; }
    T* Get() const { return (m_life && *m_life) ? m_target : nullptr; }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    std::shared_ptr<TComponent*> m_life;
    T* m_target { nullptr };
};
