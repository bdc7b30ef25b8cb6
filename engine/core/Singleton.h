#pragma once

namespace LLF {

// One instance per class, created on first use and destroyed at exit in reverse order of creation.
// Engine code touches each instance first from the main thread during start-up.
template <typename T> class Singleton {
public:
    static T& GetInstance() {
        static T instance;
        return instance;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() = default;
    virtual ~Singleton() = default;
};

} // namespace LLF
