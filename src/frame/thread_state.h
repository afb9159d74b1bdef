#pragma once

// Objects of which every thread has its own, made at the thread's first use
// and destroyed when the thread ends.
//
// MinGW's thread_local runs the destructors of a thread's objects after it
// has freed the storage that holds them, so on Windows a thread_local with a
// destructor damages the heap whenever a thread ends. There the objects live
// in fiber-local storage instead, whose callback the system itself runs at
// thread exit. Elsewhere thread_local does the job, and keeps a library that
// is unloaded while its threads run from leaving destructors behind.

namespace zevxmlul::frame {

#if defined(_WIN32)

using ThreadExitCallback = void(__stdcall*)(void*);

// One fiber-local storage index. Freeing it (when the library is unloaded)
// destroys what every thread still holds in it.
class ThreadSlot {
public:
    explicit ThreadSlot(ThreadExitCallback destroy);
    ~ThreadSlot();
    ThreadSlot(const ThreadSlot&) = delete;
    ThreadSlot& operator=(const ThreadSlot&) = delete;

    void* get() const noexcept;  // null until set on this thread
    void set(void* value) noexcept;

private:
    unsigned long m_index;
};

template <class T>
void __stdcall DestroyThreadObject(void* object) {
    delete static_cast<T*>(object);
}

// This thread's T, default-constructed on first use.
template <class T>
T& ThisThreads() {
    static ThreadSlot slot(&DestroyThreadObject<T>);
    if (void* object = slot.get()) return *static_cast<T*>(object);
    // Without a slot (none left to allocate, or freed as the process ends)
    // each use gets an object of its own, which is never freed.
    T* object = new T();
    slot.set(object);
    return *object;
}

#else

// This thread's T, default-constructed on first use.
template <class T>
T& ThisThreads() {
    thread_local T object;
    return object;
}

#endif

}  // namespace zevxmlul::frame
