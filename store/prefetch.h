#pragma once

#include <QtGlobal>

#include <cstddef>

// Asks the processor for memory a few steps before it is used. Large
// journals lie wherever the allocator put each record, and a pass over
// 100,000 of them would otherwise wait on memory at every one.
namespace prefetch {

enum class Use { Reading, Writing };

inline void ahead(const void *at, std::size_t size, Use use)
{
#if defined(__GNUC__)
    const auto *p = static_cast<const char *>(at);
    constexpr std::size_t kLine = 64;
    // The last byte too: an object that straddles two lines needs both.
    if (use == Use::Writing) {
        for (std::size_t i = 0; i < size; i += kLine)
            __builtin_prefetch(p + i, 1);
        if (size > 1)
            __builtin_prefetch(p + size - 1, 1);
    } else {
        for (std::size_t i = 0; i < size; i += kLine)
            __builtin_prefetch(p + i, 0);
        if (size > 1)
            __builtin_prefetch(p + size - 1, 0);
    }
#else
    Q_UNUSED(at);
    Q_UNUSED(size);
    Q_UNUSED(use);
#endif
}

} // namespace prefetch
