#pragma once
// What ThreadSanitizer cannot see by itself: Qt's libraries are not
// instrumented, so the order a hand-off through Qt's event loop imposes (the
// sender's work before the call runs on the UI thread, the call before a
// blocking sender goes on) is invisible to it, and every such hand-off would
// be reported as a race. The hand-offs state that order here: the side that
// hands over calls Entrega on a mark (any address the two sides share for
// that hand-off), the side that takes over calls Recebe on the same mark.
// Outside a ThreadSanitizer build both do nothing.
#if defined(__SANITIZE_THREAD__)
#define TRELVANO_COM_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TRELVANO_COM_TSAN 1
#endif
#endif

#ifdef TRELVANO_COM_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace ui::tsan {

inline void Entrega([[maybe_unused]] const void* marca) {
#ifdef TRELVANO_COM_TSAN
  __tsan_release(const_cast<void*>(marca));
#endif
}

inline void Recebe([[maybe_unused]] const void* marca) {
#ifdef TRELVANO_COM_TSAN
  __tsan_acquire(const_cast<void*>(marca));
#endif
}

}  // namespace ui::tsan
