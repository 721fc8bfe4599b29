#pragma once
// Event callback record: a member function of a receiving object, or a free function.
//
// Controls, windows, message dialogs and timers hold one link per event and call it when the
// event happens, with the object that raises the event as the only argument (the control, the
// dialog, or the Timer_class itself). A link is set when it has both an object and a member
// function, or a free function. Setters that install a link return the previous one.
//
//     HandlerLink_class link(this, &Owner::Tick);   // int Owner::Tick(void* sender)
//     HandlerLink_class link(&FreeTick);            // int FreeTick(void* sender)
//
// A member function bound here may be virtual; the call then reaches the override.
#include <cstring>
#include <type_traits>

class HandlerLink_class {
public:
    using Function = int (*)(void* sender);

    HandlerLink_class() = default;
    HandlerLink_class(Function function) : function_(function) {}

    // `method` may belong to a base class of T; the object is stored as that base.
    template <class T, class Base>
    HandlerLink_class(T* object, int (Base::*method)(void* sender)) : object_(static_cast<Base*>(object))
    {
        static_assert(std::is_base_of_v<Base, T>, "the method must belong to the object's class");
        using Method = int (Base::*)(void*);
        static_assert(sizeof(Method) <= sizeof(method_), "member function pointer does not fit");
        static_assert(std::is_trivially_copyable_v<Method>);
        if (method) {
            std::memcpy(method_, &method, sizeof(Method));
            invoke_ = [](void* receiver, const unsigned char* stored, void* sender) {
                Method m;
                std::memcpy(&m, stored, sizeof(Method));
                return (static_cast<Base*>(receiver)->*m)(sender);
            };
        }
    }

    // Calls the member function when object and method are set, else the free function when
    // set; returns the handler's result, or 0 when the link is empty.
    int Call(void* sender) const
    {
        if (object_ && invoke_)
            return invoke_(object_, method_, sender);
        if (function_)
            return function_(sender);
        return 0;
    }

    int IsSet() const { return (object_ && invoke_) || function_ ? 1 : 0; }

    void* Object() const { return object_; }
    bool HasMethod() const { return invoke_ != nullptr; }
    Function FreeFunction() const { return function_; }

private:
    using Invoker = int (*)(void* receiver, const unsigned char* method, void* sender);

    void* object_ = nullptr;
    Invoker invoke_ = nullptr;
    alignas(void*) unsigned char method_[2 * sizeof(void*)] = {};
    Function function_ = nullptr;
};
