#include "kernel/resources.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace layer {
namespace {

// The first value that is a pointer rather than a MAKEINTRESOURCE id.
constexpr uintptr_t kFirstPointerValue = 0x10000;
constexpr unsigned long kMaxResourceId = 0xFFFF;

struct ResourceTable {
  const ResourceEntry* entries;
  size_t count;
};

// A function-local static, so tables can be registered from other static
// constructors before main, whatever the order the linker chose.
std::vector<ResourceTable>& registeredTables() {
  static std::vector<ResourceTable> tables;
  return tables;
}

// How one argument of findResource names its resource.
struct ResourceKey {
  bool isInteger = false;
  uint16_t id = 0;
  const char* name = nullptr;
};

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (upperAscii(*a) != upperAscii(*b)) return false;
  }
  return *a == *b;
}

// "#123" is Win32's string spelling of an integer id.
bool parseNumericName(const char* name, uint16_t& id) {
  if (name[0] != '#' || name[1] < '0' || name[1] > '9') return false;
  char* end = nullptr;
  unsigned long value = std::strtoul(name + 1, &end, 10);
  if (*end != '\0' || value > kMaxResourceId) return false;
  id = static_cast<uint16_t>(value);
  return true;
}

ResourceKey keyFromArgument(const char* argument) {
  ResourceKey key;
  auto raw = reinterpret_cast<uintptr_t>(argument);
  if (raw < kFirstPointerValue) {
    key.isInteger = true;
    key.id = static_cast<uint16_t>(raw);
  } else if (parseNumericName(argument, key.id)) {
    key.isInteger = true;
  } else {
    key.name = argument;
  }
  return key;
}

bool nameMatches(const ResourceEntry& entry, const ResourceKey& key) {
  if (key.isInteger) return entry.name == nullptr && entry.nameId == key.id;
  return entry.name != nullptr && equalNoCase(entry.name, key.name);
}

}  // namespace

void registerResources(const ResourceEntry* entries, size_t count) {
  if (entries != nullptr && count > 0) registeredTables().push_back({entries, count});
}

const ResourceEntry* findResource(const char* name, const char* type) {
  if (name == nullptr || type == nullptr) return nullptr;
  ResourceKey typeKey = keyFromArgument(type);
  // Only the predefined, numbered types exist in our resource tables.
  if (!typeKey.isInteger) return nullptr;
  ResourceKey nameKey = keyFromArgument(name);
  for (const ResourceTable& table : registeredTables()) {
    for (size_t i = 0; i < table.count; ++i) {
      const ResourceEntry& entry = table.entries[i];
      if (entry.typeId == typeKey.id && nameMatches(entry, nameKey)) return &entry;
    }
  }
  return nullptr;
}

const ResourceEntry* findFirstResourceOfType(uint16_t typeId) {
  for (const ResourceTable& table : registeredTables()) {
    for (size_t i = 0; i < table.count; ++i) {
      if (table.entries[i].typeId == typeId) return &table.entries[i];
    }
  }
  return nullptr;
}

const ResourceEntry* findResourceById(uint16_t typeId, uint16_t nameId) {
  return findResource(reinterpret_cast<const char*>(static_cast<uintptr_t>(nameId)),
                      reinterpret_cast<const char*>(static_cast<uintptr_t>(typeId)));
}

}  // namespace layer
