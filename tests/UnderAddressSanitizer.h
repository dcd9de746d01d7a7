#pragma once

// COUNT_UNDER_ADDRESS_SANITIZER is defined when the tests are built with AddressSanitizer, by
// GCC (which names it __SANITIZE_ADDRESS__) or by clang (which answers __has_feature).
#if defined(__SANITIZE_ADDRESS__)
#define COUNT_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COUNT_UNDER_ADDRESS_SANITIZER 1
#endif
#endif
