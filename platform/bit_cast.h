// The bits of one value read as another type of the same size. Some
// standard libraries the project is built with lack std::bit_cast; the
// compilers' builtin is what it is made of.
#pragma once

#include <type_traits>

namespace pc {

template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace pc
