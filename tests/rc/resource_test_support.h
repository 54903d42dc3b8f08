// Small helpers shared by the resource tests.
#pragma once

#include <cstdint>

#include "kernel/resources.h"

namespace rctest {

// The MAKEINTRESOURCE spelling of an integer id or type.
inline const char* intResource(uint16_t id) { return reinterpret_cast<const char*>(static_cast<uintptr_t>(id)); }

inline const layer::ResourceEntry* findById(uint16_t type, uint16_t id) {
  return layer::findResource(intResource(id), intResource(type));
}

}  // namespace rctest
