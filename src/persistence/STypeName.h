#pragma once
/// STypeName<T>: the full type name the save record prints when it meets a value type it
/// cannot store. By default the demangled C++ name as our toolchains spell it (the Itanium
/// ABI of GCC and Clang, e.g. "double", "std::vector<int, std::allocator<int> >"), which stays
/// the same from run to run; specialise it for a friendlier name. Any thread.

#include <string>
#include <typeinfo>

namespace sd::persistence {

/// The demangled name of `type`; its raw mangled name when it cannot be demangled.
std::string DemangledTypeName(const std::type_info& type);

/// The full name printed for T.
template <typename T>
struct STypeName {
    /// The name, e.g. "long" for a 64-bit whole number.
    static std::string Get() { return DemangledTypeName(typeid(T)); }
};

}  // namespace sd::persistence
