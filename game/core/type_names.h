// Readable C++ type names for log lines ("Menus::GUIManager" rather than a mangled name).
#pragma once

#include <string>
#include <typeinfo>

// The demangled name of a type, namespaces included.
std::string DemangledTypeName(const std::type_info& type);

template <class T>
const std::string& TypeNameOf() {
  static const std::string name = DemangledTypeName(typeid(T));
  return name;
}
